// The HUD's element tree as built on an odd-width screen: names, order and nesting, layer, the
// geometry of each element and the touch areas stored for the controls.
#include "game/hud/hud_elements.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/canvas/canvas_system.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/text.h"
#include "engine/core/engine.h"
#include "game/hud/touch_controls.h"
#include "hud_engine.h"

namespace game {
namespace {

using engine::Vec2;

// An odd width makes halves visible: the middle is 640.5, so an element placed by whole-number
// division ends up at 640 and one anchored to the centre does not.
constexpr int kW = 1281, kH = 720;

// Each test builds the HUD once with its own number of feed and chat lines, then inspects the
// result. The sprites have distinct names so that a test can tell which one an image received, and
// the shadow colour differs from the HUD colour for the same reason.
class HudElementsTest : public testing::HudEngineTest {
 protected:
  HudElementsTest() : HudEngineTest(kW, kH) {
    sprites_.whiteTexture = {"white", {0, 0, 4, 4}};
    sprites_.navigationButton = {"button", {0, 0, 64, 64}};
    sprites_.gunFireIcon = {"fire", {0, 0, 64, 64}};
    look_.font = "HudFont";
    look_.actionReportFontSize = 15;
    look_.hudColor = {0.1f, 0.8f, 0.9f, 1};
    look_.textShadowColor = {0, 0, 0, 0.85f};
  }
  // The return value refers to elements that live in the engine, while layout_ is filled in as an
  // output, so it holds the touch areas only after this call.
  HudElements Build(int feed, int chat) { return InitializeGUI(engine_, sprites_, look_, feed, chat, layout_); }

  // "name" per object in the canvas's hierarchy, depth first, indented by two per level.
  static void Flatten(const engine::GameObject& o, int depth, std::vector<std::string>& out) {
    // The indent makes nesting part of the comparison: a text two levels below the canvas gets
    // four spaces, so the same name under another parent would not match.
    out.push_back(std::string(static_cast<std::size_t>(depth) * 2, ' ') + o.Name());
    const engine::Transform& t = o.GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i) Flatten(t.Child(i)->Object(), depth + 1, out);
  }
  // The position of the element's pivot, not of its corner, in screen units from the bottom left.
  static Vec2 At(const engine::Component* c) {
    const engine::Vec3 p = c->GetTransform().Position();
    return {p.x, p.y};
  }
  static const engine::RectTransform& Rect(const engine::Component* c) {
    return *c->Object().GetComponent<engine::RectTransform>();
  }

  HudSprites sprites_;
  HudLook look_;
  TouchLayout layout_;
};

TEST_F(HudElementsTest, EveryElementInItsOrderAndNestingOnLayerFive) {
  // Two feed lines and one chat line, so that the list shows how a repeated line is laid out: each
  // adds a shadow with its main text as a child. Names are compared letter for letter and siblings
  // in order, so renaming or reordering an element in the builder has to be matched here.
  const HudElements h = Build(2, 1);
  std::vector<std::string> tree;
  Flatten(*h.mainCanvas.Get(), 0, tree);
  const std::vector<std::string> expected = {
      "Canvas",
      "  RoundTimeText",
      "  HPText",
      "  CashText",
      "  AddMoreCashText",
      "  WeaponAndAmmo",
      "  ActionTextShadow",
      "    ActionTextMain",
      "  ActionTextShadow",
      "    ActionTextMain",
      "  ChatMessageShadow",
      "    ChatMessageMain",
      "  CrosshairRoot",
      "    Crosshair 0",
      "    Crosshair 1",
      "    Crosshair 2",
      "    Crosshair 3",
      "  HitDetector 0",
      "  HitDetector 1",
      "  HitDetector 2",
      "  HitDetector 3",
      "  Red Screen",
      "  RrespawnTimeTextShadow",
      "    RrespawnTimeText",
      "  BuyMenuTextShadow",
      "    BuyMenuText",
      "  RefillAmmoTextShadow",
      "    RefillAmmoText",
      "  Sniper Scope",
      "  Moviment Circle",
      "  Moviment Button",
      "  Fire button background",
      "  Fire button icon",
      "  Reload button background",
      "  Reload button icon",
      "  Aim button background",
      "  Aim button icon",
      "  Jump button background",
      "  Jump button icon",
      "  Switch Weapon Background",
      "  Switch Weapon icon",
  };
  EXPECT_EQ(tree, expected);

  int objects = 0;
  // A lambda cannot name itself, so it receives itself as its first argument. The stated return
  // type is needed too, since the recursive call comes before the compiler could deduce one.
  const auto layers = [&](const auto& self, const engine::GameObject& o) -> void {
    EXPECT_EQ(o.Layer(), kHudLayer) << o.Name();
    ++objects;
    for (int i = 0; i < o.GetTransform().ChildCount(); ++i) self(self, o.GetTransform().Child(i)->Object());
  };
  layers(layers, *h.mainCanvas.Get());
  // Guards the layer check itself: it must have visited all 41 objects, including the inactive
  // sniper scope, which is hidden but still part of the tree.
  EXPECT_EQ(objects, static_cast<int>(expected.size()));
  EXPECT_FALSE(h.sniperScope->Object().ActiveSelf());
  EXPECT_TRUE(h.crosshairRoot->ActiveSelf());
}

TEST_F(HudElementsTest, NoFeedOrChatSlotsMakeNoLinesAndNothingElseChanges) {
  const HudElements h = Build(0, 0);
  std::vector<std::string> tree;
  Flatten(*h.mainCanvas.Get(), 0, tree);
  // 41 is the size of the tree built with two feed lines and one chat line. Those three lines are
  // a shadow and a main text each, 6 objects, which leaves 35.
  EXPECT_EQ(tree.size(), 41u - 6u);
  for (const std::string& name : tree) {
    EXPECT_EQ(name.find("Action"), std::string::npos);
    EXPECT_EQ(name.find("Chat"), std::string::npos);
  }
  EXPECT_TRUE(h.actionReports.empty());
  EXPECT_TRUE(h.chatMessages.empty());
}

TEST_F(HudElementsTest, PositionsSizesAndPivotsFollowTheScreensCornersAndCentre) {
  const HudElements h = Build(1, 1);
  // Floats on purpose: W / 2 then gives 640.5 for the elements anchored to the centre, where the
  // int constant would drop the half.
  constexpr float W = kW, H = kH;
  struct Case {
    const engine::Component* element;
    Vec2 at, size, pivot, anchor;
  };
  // Shadows sit one unit right of and one below their main text, as 11 and H - 56 against 10 and H
  // - 55. Icons are centred in their backgrounds with the inset rounded down: the fire icon is
  // (100 - 64) / 2 = 18 further in, from 110 to 128, and the reload icon (64 - 45) / 2 = 9.5,
  // taken as 9, from 235 to 244. The aim button alone among the buttons is placed by its centre,
  // so its icon needs no inset.
  const Case cases[] = {
      {h.roundTimeText.Get(), {640, H - 10}, {100, 50}, {0.5f, 1}, {0.5f, 1}},  // 1281 / 2 rounds down
      {h.hpText.Get(), {10, 10}, {100, 50}, {0, 0}, {0, 0}},
      {h.cashText.Get(), {115, 10}, {200, 50}, {0, 0}, {0, 0}},
      {h.addMoreCashText.Get(), {115, 35}, {200, 50}, {0, 0}, {0, 0}},
      {h.weaponAndAmmoText.Get(), {W - 10, 10}, {350, 50}, {1, 0}, {1, 0}},
      {h.actionReports[0].mainText.Get(), {0, 0}, {350, 25}, {1, 1}, {1, 1}},
      {h.chatMessages[0].textShadow.Get(), {0, 0}, {350, 25}, {0, 0}, {0, 0}},
      {h.crosshairSet[2].Get(), {0, 0}, {1, 7}, {0.5f, 0}, {0.5f, 0.5f}},
      {h.hitDetectorSet[0].Get(), {W / 2, H / 2 + 156}, {128, 31}, {0.5f, 0}, {0.5f, 0.5f}},
      {h.hitDetectorSet[3].Get(), {W / 2 + 156, H / 2}, {128, 31}, {0.5f, 0}, {0.5f, 0.5f}},
      {h.redScreen.Get(), {W / 2, H / 2}, {64, 64}, {0.5f, 0.5f}, {0.5f, 0.5f}},
      {h.respawnTimeText.mainText.Get(), {10, H - 55}, {350, 25}, {0, 1}, {0, 1}},
      {h.respawnTimeText.textShadow.Get(), {11, H - 56}, {350, 25}, {0, 1}, {0, 1}},
      {h.buyMenuText.mainText.Get(), {W / 2, 100}, {400, 50}, {0.5f, 0}, {0.5f, 0}},
      {h.buyMenuText.textShadow.Get(), {W / 2 + 1, 99}, {400, 50}, {0.5f, 0}, {0.5f, 0}},
      {h.refillAmmoText.textShadow.Get(), {W / 2 + 1, 149}, {400, 25}, {0.5f, 0}, {0.5f, 0}},
      {h.sniperScope.Get(), {W / 2, H / 2}, {64, 64}, {0.5f, 0.5f}, {0.5f, 0.5f}},
      {h.moveCircle.Get(), {100, 100}, {120, 120}, {0, 0}, {0, 0}},
      {h.moveButton.Get(), {110, 110}, {100, 100}, {0, 0}, {0, 0}},
      {h.fireButton.background.Get(), {W - 110, 110}, {100, 100}, {1, 0}, {1, 0}},
      {h.fireButton.icon.Get(), {W - 128, 128}, {64, 64}, {1, 0}, {1, 0}},
      {h.reloadButton.icon.Get(), {W - 244, 119}, {45, 45}, {1, 0}, {1, 0}},
      {h.aimButton.background.Get(), {W - 235, 235}, {64, 64}, {0.5f, 0.5f}, {1, 0}},
      {h.aimButton.icon.Get(), {W - 235, 235}, {45, 45}, {0.5f, 0.5f}, {1, 0}},
      {h.jumpButton.background.Get(), {W - 110, 235}, {64, 64}, {1, 0}, {1, 0}},
      {h.switchWeaponButton.background.Get(), {W - 21, 203}, {64, 64}, {1, 0}, {1, 0}},
      {h.switchWeaponButton.icon.Get(), {W - 30, 212}, {45, 45}, {1, 0}, {1, 0}},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.element, nullptr);
    const std::string& name = c.element->Object().Name();
    EXPECT_EQ(At(c.element), c.at) << name;
    const engine::RectTransform& rt = Rect(c.element);
    EXPECT_EQ(rt.sizeDelta, c.size) << name;
    EXPECT_EQ(rt.pivot, c.pivot) << name;
    // Both anchors at the same point mean that the element does not stretch with the screen, so
    // its sizeDelta is its whole size.
    EXPECT_EQ(rt.anchorMin, c.anchor) << name;
    EXPECT_EQ(rt.anchorMax, c.anchor) << name;
  }
  // Parts of one set share a size and differ by their turn about z, which the table above does not
  // cover. The tolerance allows for rounding in the angle.
  EXPECT_NEAR(h.crosshairSet[1]->GetTransform().LocalEulerAngles().z, 180, 1e-3f);
  EXPECT_NEAR(h.hitDetectorSet[2]->GetTransform().LocalEulerAngles().z, 90, 1e-3f);
}

TEST_F(HudElementsTest, TextsAndImagesCarryTheirLook) {
  const HudElements h = Build(1, 1);
  const engine::Text& cash = *h.cashText.Get();
  const engine::Text& more = *h.addMoreCashText.Get();
  // The copy has every setting of the cash text at the moment of copying.
  EXPECT_EQ(more.font, "HudFont");
  EXPECT_EQ(more.fontSize, 22);
  EXPECT_EQ(more.color, look_.hudColor);
  // The added-cash line starts empty. It shares the cash text's look but must not show an amount
  // before there is one.
  EXPECT_EQ(more.text, "");
  EXPECT_EQ(more.alignment, engine::TextAnchor::LowerLeft);
  EXPECT_EQ(more.alignment, cash.alignment);
  EXPECT_EQ(h.roundTimeText->text, "00:00");
  EXPECT_EQ(h.roundTimeText->alignment, engine::TextAnchor::UpperCenter);

  const engine::Text& feedMain = *h.actionReports[0].mainText.Get();
  const engine::Text& feedShadow = *h.actionReports[0].textShadow.Get();
  EXPECT_EQ(feedMain.text, "Some text goes here");
  EXPECT_EQ(feedMain.fontSize, 15);
  EXPECT_EQ(feedMain.color, engine::Color(1, 1, 1, 1));
  EXPECT_TRUE(feedMain.richText);
  EXPECT_FALSE(feedShadow.richText);  // the shadow shows the words without their tags
  EXPECT_EQ(feedShadow.color, look_.textShadowColor);
  // Main text and shadow are separate objects, so the words have to be set on both or the shadow
  // would show something else.
  EXPECT_EQ(feedShadow.text, feedMain.text);
  EXPECT_EQ(h.chatMessages[0].mainText->alignment, engine::TextAnchor::LowerLeft);

  EXPECT_EQ(h.buyMenuText.textShadow->text, "Buy Menu Text");
  EXPECT_EQ(h.buyMenuText.textShadow->color, look_.textShadowColor);
  EXPECT_EQ(h.buyMenuText.mainText->color, look_.hudColor);
  EXPECT_EQ(h.refillAmmoText.mainText->text, "Refill Ammo Text");
  EXPECT_EQ(h.respawnTimeText.mainText->text, "Respawn time text");

  EXPECT_EQ(h.crosshairSet[0]->sprite.name, "white");
  EXPECT_EQ(h.crosshairSet[0]->color, look_.hudColor);
  // Alpha 0: the red screen and the hit detectors are present from the start but cannot be seen
  // until something raises their alpha.
  EXPECT_EQ(h.redScreen->color, engine::Color(1, 1, 1, 0));
  EXPECT_EQ(h.hitDetectorSet[1]->color, engine::Color(1, 1, 1, 0));
  EXPECT_EQ(h.fireButton.icon->sprite.name, "fire");
  EXPECT_EQ(h.jumpButton.background->sprite.name, "button");
}

TEST_F(HudElementsTest, TheTouchAreasAreTheDrawnSquares) {
  const HudElements h = Build(0, 0);
  // The movement area is measured from the left edge, while the five button areas below are
  // measured from the right. All of them are measured from the bottom.
  EXPECT_EQ(layout_.moveArea, (engine::Rect{110, 110, 100, 100}));
  EXPECT_EQ(layout_.fire.mainArea, (engine::Rect{110, 110, 100, 100}));
  EXPECT_EQ(layout_.reload.mainArea, (engine::Rect{235, 110, 64, 64}));
  // The aim background is placed by its centre, 235 from the right and the bottom, so its area
  // begins half a size nearer to the edge: 235 - 32 = 203.
  EXPECT_EQ(layout_.aim.mainArea, (engine::Rect{203, 203, 64, 64}));
  EXPECT_EQ(layout_.jump.mainArea, (engine::Rect{110, 235, 64, 64}));
  EXPECT_EQ(layout_.switchWeapon.mainArea, (engine::Rect{21, 203, 64, 64}));
  // The height of the buy menu's shadow, one below its main text at 100.
  EXPECT_EQ(layout_.buyPromptY, 99);

  // Each stored area, read from the right and bottom edges, is where its background is drawn.
  std::vector<engine::CanvasDrawItem> items = engine_.Get<engine::CanvasSystem>().DrawList();
  // Takes the first drawn item of that name. A missing name is reported and gives an empty
  // rectangle, so the comparison fails as well and the remaining buttons are still checked.
  // ADD_FAILURE is used because the fatal assertions need a function that returns nothing.
  const auto drawn = [&](const std::string& name) {
    for (const auto& i : items)
      if (i.name == name) return i.rect;
    ADD_FAILURE() << name;
    return engine::Rect{};
  };
  constexpr float W = kW;
  const struct {
    const char* name;
    const ActionButton& button;
  } buttons[] = {{"Fire button background", layout_.fire},
                 {"Reload button background", layout_.reload},
                 {"Aim button background", layout_.aim},
                 {"Jump button background", layout_.jump},
                 {"Switch Weapon Background", layout_.switchWeapon}};
  for (const auto& b : buttons) {
    const engine::Rect& m = b.button.mainArea;
    // Turns a distance from the right edge into a left edge by taking off the width too. For the
    // fire button that is 1281 - 110 - 100 = 1071, and for the aim button 1281 - 203 - 64 = 1014.
    EXPECT_EQ(drawn(b.name), (engine::Rect{W - m.x - m.width, m.y, m.width, m.height})) << b.name;
  }
  // Already measured from the left, so no conversion. The circle reaches 10 beyond the button on
  // every side, and only the button's square is the touch area.
  EXPECT_EQ(drawn("Moviment Button"), (engine::Rect{110, 110, 100, 100}));
  EXPECT_EQ(drawn("Moviment Circle"), (engine::Rect{100, 100, 120, 120}));
}

}  // namespace
}  // namespace game
