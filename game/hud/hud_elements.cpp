/*
 * Creates the HUD's objects in one pass and returns handles to them. The builder carries the
 * engine, the look and the canvas; the canvas has to come first because later objects are parented
 * to it, and the layer is set last so that it reaches the finished tree. Positions are computed
 * from the screen and canvas size once, and the numbers that place the touch graphics also fill
 * the touch layout, so picture and hit area must be changed together. Some elements start
 * transparent, inactive or at the origin, and the per-frame refresh shows and moves them.
 */
#include "game/hud/hud_elements.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/text.h"
#include "engine/core/engine.h"
#include "engine/math/mathf.h"
#include "game/hud/touch_controls.h"

namespace game {
namespace {

using engine::TextAnchor;
using engine::Vec2;

constexpr int kHudFontSize = 22;

struct Placement {
  Vec2 size;
  Vec2 anchor;
  Vec2 pivot;
};

// Holds references to the engine and the look, so both must outlive it. MakeCanvas has to run
// before Object with a canvas parent, Copy or Shadow, because these dereference canvas_, which is
// null until then.
class Builder {
 public:
  Builder(engine::Engine& e, const HudLook& look) : engine_(e), look_(look) {}

  engine::GameObject* MakeCanvas() {
    canvas_ = engine_.CreateObject("Canvas");
    canvas_->GetTransform().SetPosition({0, 0, 0});
    auto* c = canvas_->AddComponent<engine::Canvas>();
    c->renderMode = engine::RenderMode::ScreenSpaceOverlay;
    c->pixelPerfect = true;
    canvas_->AddComponent<engine::GraphicRaycaster>();
    return canvas_;
  }

  engine::Transform& CanvasTransform() const { return canvas_->GetTransform(); }

  // A new object at the origin, under the canvas (or without a parent) keeping its world place.
  engine::GameObject* Object(std::string name, bool underCanvas = true) {
    engine::GameObject* o = engine_.CreateObject(std::move(name));
    o->GetTransform().SetPosition({0, 0, 0});
    if (underCanvas) o->GetTransform().SetParent(&CanvasTransform(), true);
    return o;
  }

  // Both anchors get the same point, so the element keeps its own size instead of stretching with
  // its parent. The position is set last, once size, anchor and pivot are known, and says where
  // the pivot lands: with pivot {1, 0} it is the lower right corner.
  static void Place(engine::GameObject& o, const Placement& p, Vec2 position) {
    engine::RectTransform& rt = engine::EnsureRectTransform(o);
    rt.sizeDelta = p.size;
    rt.anchorMin = rt.anchorMax = p.anchor;
    rt.pivot = p.pivot;
    MoveTo(o, position);
  }

  static void MoveTo(engine::GameObject& o, Vec2 position) {
    o.GetTransform().SetPosition({position.x, position.y, 0});
  }

  engine::Text* MakeText(engine::GameObject& o, int fontSize, engine::Color color, std::string text,
                         TextAnchor alignment) {
    auto* t = o.AddComponent<engine::Text>();
    t->font = look_.font;
    t->fontSize = fontSize;
    t->color = color;
    t->text = std::move(text);
    t->alignment = alignment;
    return t;
  }

  static engine::Image* MakeImage(engine::GameObject& o, const engine::Sprite& sprite,
                                  engine::Color color = {1, 1, 1, 1}) {
    auto* i = o.AddComponent<engine::Image>();
    i->sprite = sprite;
    i->color = color;
    return i;
  }

  // The clone brings along the font, size, colour, alignment and placement the original has at
  // this moment, so the original must be styled and placed before it is copied.
  engine::Text* Copy(const engine::GameObject& original, std::string name) {
    engine::GameObject* copy = engine_.Instantiate(original, {0, 0, 0}, engine::Quat(1, 0, 0, 0));
    copy->SetName(std::move(name));
    copy->GetTransform().SetParent(&CanvasTransform(), true);
    return copy->GetComponent<engine::Text>();
  }

  // The shadow copy of a finished main text, then the main text moved under it.
  ShadowedText Shadow(engine::Text& main, std::string name, bool richText, const Vec2* position) {
    // The main text ends up as a child of its shadow, so moving the shadow later drags the main
    // text along; whoever moves both must move the shadow first. The reparenting keeps the world
    // place, so the offset between the two survives it. With a null position the shadow stays
    // where the copy landed.
    engine::Text* shadow = Copy(main.Object(), std::move(name));
    shadow->color = look_.textShadowColor;
    shadow->richText = richText;
    if (position != nullptr) MoveTo(shadow->Object(), *position);
    main.GetTransform().SetParent(&shadow->GetTransform(), true);
    return {engine::Ref<engine::Text>(&main), engine::Ref<engine::Text>(shadow)};
  }

  int ActionReportSize() const { return look_.actionReportFontSize; }
  const HudLook& Look() const { return look_; }

 private:
  engine::Engine& engine_;
  const HudLook& look_;
  engine::GameObject* canvas_ = nullptr;
};

// Recurses depth first through the children and skips empty child slots. It reaches only objects
// already parented below the given one.
void SetLayerInHierarchy(engine::GameObject& o, int layer) {
  o.SetLayer(layer);
  const engine::Transform& t = o.GetTransform();
  for (int i = 0; i < t.ChildCount(); ++i)
    if (engine::Transform* child = t.Child(i)) SetLayerInHierarchy(child->Object(), layer);
}

// Stored as the distance of the square's right edge from the screen's right edge and of its
// bottom edge from the bottom.
ActionButton ButtonArea(float sw, float rightEdgeX, float bottomY, float side) {
  // On a screen 1920 wide, a button whose right edge is at x 1810 and whose bottom is at y 110,
  // with side 100, is stored as {110, 110, 100, 100}.
  ActionButton b;
  b.mainArea = {sw - rightEdgeX, bottomY, side, side};
  return b;
}

}  // namespace

HudElements InitializeGUI(engine::Engine& engine, const HudSprites& sprites, const HudLook& look, int actionSlots,
                          int chatSlots, TouchLayout& layout) {
  const int sw = engine.GetDisplay().Width();
  const int sh = engine.GetDisplay().Height();
  const float fsw = static_cast<float>(sw);
  Builder b(engine, look);
  HudElements h;
  engine::GameObject* canvas = b.MakeCanvas();
  h.mainCanvas = canvas;
  // The canvas rectangle places most elements, while the display size serves the round time and
  // the button hit areas.
  const engine::Rect pixels = canvas->GetComponent<engine::Canvas>()->PixelRect();
  const float w = pixels.width, hh = pixels.height;
  const engine::Color hud = look.hudColor;
  const int ar = b.ActionReportSize();

  {
    engine::GameObject* o = b.Object("RoundTimeText");
    h.roundTimeText = b.MakeText(*o, kHudFontSize, hud, "00:00", TextAnchor::UpperCenter);
    // The integer division keeps the centre on a whole pixel: a width of 1081 gives 540.
    Builder::Place(*o, {{100, 50}, {0.5f, 1}, {0.5f, 1}}, {static_cast<float>(sw / 2), static_cast<float>(sh - 10)});
  }
  {
    engine::GameObject* o = b.Object("HPText");
    h.hpText = b.MakeText(*o, kHudFontSize, hud, "", TextAnchor::LowerLeft);
    Builder::Place(*o, {{100, 50}, {0, 0}, {0, 0}}, {10, 10});
  }
  {
    engine::GameObject* o = b.Object("CashText");
    h.cashText = b.MakeText(*o, kHudFontSize, hud, "", TextAnchor::LowerLeft);
    Builder::Place(*o, {{200, 50}, {0, 0}, {0, 0}}, {115, 10});
    // Copied after the cash text is styled and placed, so it shares its look and 200 by 50 box and
    // only moves 25 pixels up.
    engine::Text* more = b.Copy(*o, "AddMoreCashText");
    Builder::MoveTo(more->Object(), {115, 35});
    h.addMoreCashText = more;
  }
  {
    engine::GameObject* o = b.Object("WeaponAndAmmo");
    h.weaponAndAmmoText = b.MakeText(*o, kHudFontSize, hud, "", TextAnchor::LowerRight);
    Builder::Place(*o, {{350, 50}, {1, 0}, {1, 0}}, {w - 10, 10});
  }
  const auto lines = [&](std::vector<ShadowedText>& out, int count, const char* mainName, const char* shadowName,
                         Vec2 corner, TextAnchor alignment) {
    for (int i = 0; i < count; ++i) {
      // The main text starts without a parent, because Shadow hangs it under its copy, and that
      // copy is what joins the canvas. Its own colour is white since the tags in the line supply
      // the colours; the shadow has rich text off and gets the plain words. All lines stay at the
      // origin until the refresh places them by their index in the vector.
      engine::GameObject* o = b.Object(mainName, false);
      engine::Text* main = b.MakeText(*o, ar, {1, 1, 1, 1}, "Some text goes here", alignment);
      main->richText = true;
      Builder::Place(*o, {{350, 25}, corner, corner}, {0, 0});
      out.push_back(b.Shadow(*main, shadowName, false, nullptr));
    }
  };
  lines(h.actionReports, actionSlots, "ActionTextMain", "ActionTextShadow", {1, 1}, TextAnchor::UpperRight);
  lines(h.chatMessages, chatSlots, "ChatMessageMain", "ChatMessageShadow", {0, 0}, TextAnchor::LowerLeft);

  engine::GameObject* crosshairRoot = b.Object("CrosshairRoot");
  h.crosshairRoot = crosshairRoot;
  // Turns around z for top, bottom, left and right. Bars and markers have their pivot at the
  // middle of the bottom edge, so at 0 they extend upwards, at 180 downwards, at 90 to the left
  // and at -90 to the right, each time away from the pivot.
  constexpr std::array<float, 4> kBarTurns = {0, 180, 90, -90};
  for (int i = 0; i < 4; ++i) {
    engine::GameObject* o = b.Object("Crosshair " + std::to_string(i));
    h.crosshairSet[i] = Builder::MakeImage(*o, sprites.whiteTexture, hud);
    Builder::Place(*o, {{1, 7}, {0.5f, 0.5f}, {0.5f, 0}}, {0, 0});
    // Moving the bar from the canvas to the root lets one switch on the root show or hide all four
    // bars. Position and turn are set after that, and the refresh then spreads the bars around the
    // centre.
    o->GetTransform().SetParent(&crosshairRoot->GetTransform(), true);
    o->GetTransform().SetPosition({0, 0, 0});
    o->GetTransform().SetLocalEulerAngles({0, 0, kBarTurns[i]});
  }
  constexpr float kMarkerDistance = 156;
  // Same order as the turns. On a 1920 by 1080 canvas the top marker's pivot is at (960, 696) and
  // the left one's at (804, 540).
  const std::array<Vec2, 4> markerAt = {Vec2(w / 2, hh / 2 + kMarkerDistance), Vec2(w / 2, hh / 2 - kMarkerDistance),
                                        Vec2(w / 2 - kMarkerDistance, hh / 2), Vec2(w / 2 + kMarkerDistance, hh / 2)};
  for (int j = 0; j < 4; ++j) {
    engine::GameObject* o = b.Object("HitDetector " + std::to_string(j));
    h.hitDetectorSet[j] = Builder::MakeImage(*o, sprites.hitDetectorTexture, {1, 1, 1, 0});
    Builder::Place(*o, {{128, 31}, {0.5f, 0.5f}, {0.5f, 0}}, markerAt[j]);
    o->GetTransform().SetLocalEulerAngles({0, 0, kBarTurns[j]});
  }
  {
    engine::GameObject* o = b.Object("Red Screen");
    // Alpha 0 hides it until damage is shown; the refresh then stretches the 64 pixel square over
    // the canvas and tints it red.
    h.redScreen = Builder::MakeImage(*o, sprites.whiteTexture, {1, 1, 1, 0});
    Builder::Place(*o, {{64, 64}, {0.5f, 0.5f}, {0.5f, 0.5f}}, {w / 2, hh / 2});
  }
  // Creates a prompt whose main and shadow texts both read rich text, unlike the feed and chat
  // lines. The shadow's place is passed in explicitly, one pixel right of and below the main text.
  const auto prompt = [&](ShadowedText& out, const char* name, const char* shadowName, const char* text, Vec2 size,
                          Vec2 anchor, TextAnchor alignment, Vec2 at, Vec2 shadowAt) {
    engine::GameObject* o = b.Object(name);
    engine::Text* main = b.MakeText(*o, ar, hud, text, alignment);
    Builder::Place(*o, {size, anchor, anchor}, at);
    out = b.Shadow(*main, shadowName, true, &shadowAt);
  };
  prompt(h.respawnTimeText, "RrespawnTimeText", "RrespawnTimeTextShadow", "Respawn time text", {350, 25}, {0, 1},
         TextAnchor::LowerLeft, {10, hh - 55}, {11, hh - 56});
  // Height of the shadow, not of the main text at 100; the touch layout receives the same constant
  // at the end.
  constexpr float kBuyPromptY = 99;
  prompt(h.buyMenuText, "BuyMenuText", "BuyMenuTextShadow", "Buy Menu Text", {400, 50}, {0.5f, 0},
         TextAnchor::MiddleCenter, {w / 2, 100}, {w / 2 + 1, kBuyPromptY});
  prompt(h.refillAmmoText, "RefillAmmoText", "RefillAmmoTextShadow", "Refill Ammo Text", {400, 25}, {0.5f, 0},
         TextAnchor::MiddleCenter, {w / 2, 150}, {w / 2 + 1, 149});
  {
    engine::GameObject* o = b.Object("Sniper Scope");
    h.sniperScope = Builder::MakeImage(*o, engine::Sprite{});
    Builder::Place(*o, {{64, 64}, {0.5f, 0.5f}, {0.5f, 0.5f}}, {w / 2, hh / 2});
    // Starts inactive with an empty sprite; the refresh gives it a texture and a size before
    // showing it.
    o->SetActive(false);
  }
  {
    engine::GameObject* o = b.Object("Moviment Circle");
    h.moveCircle = Builder::MakeImage(*o, sprites.navigationCircle);
    Builder::Place(*o, {{120, 120}, {0, 0}, {0, 0}}, {100, 100});
  }
  {
    engine::GameObject* o = b.Object("Moviment Button");
    h.moveButton = Builder::MakeImage(*o, sprites.navigationButton);
    Builder::Place(*o, {{100, 100}, {0, 0}, {0, 0}}, {110, 110});
    // The 100 pixel knob rests centred in the 120 pixel circle, which starts at 100: (120 - 100) /
    // 2 = 10 gives 110. The touch area and the knob's home repeat the numbers of the placement
    // above.
    layout.moveArea = {110, 110, 100, 100};
    layout.knobHome = {110, 110};
  }
  const auto image = [&](const char* name, const engine::Sprite& sprite, Vec2 side, Vec2 pivot, Vec2 at) {
    engine::GameObject* o = b.Object(name);
    engine::Image* i = Builder::MakeImage(*o, sprite);
    Builder::Place(*o, {side, {1, 0}, pivot}, at);
    return engine::Ref<engine::Image>(i);
  };
  constexpr Vec2 kLowerRight(1, 0), kCentre(0.5f, 0.5f);
  // Lower right corner of the fire button, from which the other buttons are measured. On a canvas
  // 1920 wide it is (1810, 110), so the button covers x 1710 to 1810 and y 110 to 210.
  const Vec2 f(w - 110, 110);
  h.fireButton.background = image("Fire button background", sprites.navigationButton, {100, 100}, kLowerRight, f);
  // The inset of 18 centres the icon: (100 - 64) / 2. The 45 pixel icons on 64 pixel buttons use
  // 9, the whole part of 9.5.
  h.fireButton.icon = image("Fire button icon", sprites.gunFireIcon, {64, 64}, kLowerRight, {f.x - 18, f.y + 18});
  layout.fire = ButtonArea(fsw, f.x, f.y, 100);
  const Vec2 r(f.x - 125, f.y);
  h.reloadButton.background = image("Reload button background", sprites.navigationButton, {64, 64}, kLowerRight, r);
  h.reloadButton.icon = image("Reload button icon", sprites.gunReloadIcon, {45, 45}, kLowerRight, {r.x - 9, r.y + 9});
  layout.reload = ButtonArea(fsw, r.x, r.y, 64);
  const Vec2 a(f.x - 125, f.y + 125);
  h.aimButton.background = image("Aim button background", sprites.navigationButton, {64, 64}, kCentre, a);
  h.aimButton.icon = image("Aim button icon", sprites.gunAimIcon, {45, 45}, kCentre, a);
  // This button is placed by its centre, so half its side is added to reach the right edge and
  // subtracted to reach the bottom, the two values ButtonArea expects. The buttons with a lower
  // right pivot pass their point unchanged.
  layout.aim = ButtonArea(fsw, a.x + 32, a.y - 32, 64);
  const Vec2 j(f.x, f.y + 125);
  h.jumpButton.background = image("Jump button background", sprites.navigationButton, {64, 64}, kLowerRight, j);
  h.jumpButton.icon = image("Jump button icon", sprites.jumpIcon, {45, 45}, kLowerRight, {j.x - 9, j.y + 9});
  layout.jump = ButtonArea(fsw, j.x, j.y, 64);
  // Puts the right edge 21 pixels from the canvas edge (w - 110 + 89) and the bottom at 203, level
  // with the bottom of the aim button (235 - 32).
  const Vec2 s(f.x + 89, f.y + 93);
  h.switchWeaponButton.background =
      image("Switch Weapon Background", sprites.navigationButton, {64, 64}, kLowerRight, s);
  h.switchWeaponButton.icon =
      image("Switch Weapon icon", sprites.switchWeaponIcon, {45, 45}, kLowerRight, {s.x - 9, s.y + 9});
  layout.switchWeapon = ButtonArea(fsw, s.x, s.y, 64);
  layout.buyPromptY = kBuyPromptY;

  // Must follow the last object created, since anything parented later would keep its own layer.
  SetLayerInHierarchy(*canvas, kHudLayer);
  return h;
}

}  // namespace game
