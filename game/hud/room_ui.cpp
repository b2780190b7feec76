/*
 * Gathers one frame of room, soldier and settings state into a single readout, hands it to the
 * refresh, then turns the touches into input. Start builds the elements and the touch controls
 * from one shared layout, and Update does nothing until that is done. The feed and chat copies are
 * rebuilt only while their update flags in the settings are set, and Update clears both flags
 * after the refresh. With no round controller the readout and refresh are skipped, but the touches
 * are still polled.
 */
#include "game/hud/room_ui.h"

#include <algorithm>

#include "engine/canvas/canvas.h"
#include "engine/canvas/image.h"
#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/render/texture.h"
#include "engine/render/texture_library.h"
#include "game/hud/hud_sources.h"
#include "game/match/room_controller.h"
#include "game/player/soldier_damage.h"
#include "game/settings/game_settings.h"
#include "game/settings/gui_styles.h"
#include "game/windows/multiplayer_chat.h"

namespace game {
namespace {

// The first match that is active and enabled wins, so a switched-off source counts as no source.
template <class Seam>
const Seam* FindSeam(const engine::GameObject& o) {
  for (const auto& c : o.Components())
    if (const Seam* seam = engine::GameObject::As<const Seam>(*c); seam != nullptr && c->IsActiveAndEnabled())
      return seam;
  return nullptr;
}

// The seam on `o` or on an object below it (the soldier keeps its inventory on a child).
template <class Seam>
const Seam* FindSeamBelow(const engine::GameObject& o) {
  // Depth first: the object itself is tried before its children, and each child's whole subtree
  // before the next child.
  if (const Seam* seam = FindSeam<Seam>(o)) return seam;
  const engine::Transform& t = o.GetTransform();
  for (int i = 0; i < t.ChildCount(); ++i)
    if (const Seam* seam = FindSeamBelow<Seam>(t.Child(i)->Object())) return seam;
  return nullptr;
}

void ReflectSprite(engine::Reflector& r, std::string_view name, engine::Sprite& sprite) {
  r.Field(name, sprite.name);
  // The rectangle's field is the sprite's field name plus Rect, so jumpIcon pairs with
  // jumpIconRect.
  r.Field(std::string(name) + "Rect", sprite.rect);
}

}  // namespace

// The scope is named by the weapon; its shape comes from the picture of that name (a name with no
// picture gives a sprite without size, which shows no scope).
engine::Sprite RoomUI::ScopeSprite(const std::string& name) {
  if (name.empty()) return {};
  // ReadRoom asks every frame, so the last answer is kept and the texture library is reached only
  // when the name changes. A name without a picture is kept too, with its empty rectangle.
  if (scopeTexture_.name == name) return scopeTexture_;
  const engine::Texture* picture = GetEngine().Get<engine::TextureLibrary>().Get(name);
  scopeTexture_ = {name, picture != nullptr ? engine::Rect{0, 0, static_cast<float>(picture->width),
                                                           static_cast<float>(picture->height)}
                                            : engine::Rect{}};
  return scopeTexture_;
}

void RoomUI::Reflect(engine::Reflector& r) {
  ReflectSprite(r, "whiteTexture", sprites.whiteTexture);
  ReflectSprite(r, "hitDetectorTexture", sprites.hitDetectorTexture);
  ReflectSprite(r, "navigationCircle", sprites.navigationCircle);
  ReflectSprite(r, "navigationButton", sprites.navigationButton);
  ReflectSprite(r, "gunFireIcon", sprites.gunFireIcon);
  ReflectSprite(r, "gunReloadIcon", sprites.gunReloadIcon);
  ReflectSprite(r, "gunAimIcon", sprites.gunAimIcon);
  ReflectSprite(r, "jumpIcon", sprites.jumpIcon);
  ReflectSprite(r, "switchWeaponIcon", sprites.switchWeaponIcon);
}

void RoomUI::Start() {
  rc_ = Object().GetComponent<RoomController>();
  const GameSettings& settings = Settings(GetEngine());
  HudLook look;
  if (settings.Styles().guiSkin) look.font = settings.Styles().guiSkin->font;
  look.actionReportFontSize = settings.Styles().actionReportStyle.fontSize;
  look.hudColor = settings.hudColor;
  look.textShadowColor = settings.textShadowColor;
  TouchLayout layout;
  // InitializeGUI fills in the layout while it builds, so the touch controls can be made only
  // after it. A negative line limit is taken as 0.
  elements_ = InitializeGUI(GetEngine(), sprites, look, std::max(settings.actionReportsLimit, 0),
                            std::max(settings.chatMessagesLimit, 0), layout);
  touch_ = TouchControls(layout);
  built_ = true;
}

void RoomUI::ReadRoom(const RoomController& rc) {
  const GameSettings& settings = Settings(GetEngine());
  const LocalLife& life = rc.Life();
  HudReadout& in = readout_;
  in.leavingRoom = rc.Windows().leavingRoom();
  const engine::GameObject* soldier = life.ourPlayer().Get();
  in.hasSoldier = soldier != nullptr;
  const SoldierDamage* damage = soldier != nullptr ? soldier->GetComponent<SoldierDamage>() : nullptr;
  // A soldier without a damage component counts as not killed.
  in.playerKilled = damage != nullptr && damage->playerKilled;
  in.currentHP = std::max(life.currentHP(), 0);  // the property may go below 0 until the death arrives
  const WeaponInHandSource* weapons = soldier != nullptr ? FindSeamBelow<WeaponInHandSource>(*soldier) : nullptr;
  in.weapon = weapons != nullptr ? weapons->WeaponInHand() : std::nullopt;
  in.crosshairGap = rc.Hud().crosshairGap;
  // A pointer into the controller's own state, not a copy, so the readout must not be used once
  // the controller is gone.
  in.hit = &rc.Hud().hitIndicator;
  const CashSource* cash = FindSeam<CashSource>(Object());
  in.cash = cash != nullptr ? std::optional<CashReadout>(cash->Cash()) : std::nullopt;
  in.roundTimeString = rc.Round().roundTimeString;
  in.currentRespawnTime = life.currentRespawnTime();
  in.timeToPurchase = life.timeToPurchase();
  in.inBuySpot = life.inBuySpot();
  in.currentFOV = settings.currentFOV;
  in.defaultFOV = settings.defaultFOV;
  in.currentScopeTexture = ScopeSprite(settings.currentScopeTexture);
  in.hudColor = settings.hudColor;

  in.updateActionReports = settings.updateActionReports;
  // Outside an update the lines gathered earlier are kept and handed over again below.
  if (in.updateActionReports) {
    feed_.clear();
    for (const ActionReport& e : rc.ActionReports())
      feed_.push_back({e.leftText, e.middleText, e.rightText, e.leftTextColor, e.rightTextColor});
  }
  in.actionReports = feed_;

  in.updateChatMessages = settings.updateChatMessages;
  const MultiplayerChat* chat = Object().GetComponent<MultiplayerChat>();
  in.chatOpen = chat != nullptr && chat->chatState != MultiplayerChat::ChatState::None;
  in.chatTextLimit = MultiplayerChat::kMaxInputLength;
  if (in.updateChatMessages) {
    chat_.clear();
    // Without a chat component the list stays empty after the clear, so no old lines linger.
    if (chat != nullptr)
      for (const ChatMessage& m : chat->messages)
        chat_.push_back({m.senderName, m.senderTeamColor, m.text, m.isTeamChat, m.timer});
  }
  in.chatMessages = chat_;
}

void RoomUI::Update() {
  if (!built_) return;
  engine::Engine& e = GetEngine();
  GameSettings& settings = Settings(e);
  RoomController* rc = rc_.Get();
  if (rc != nullptr) {
    ReadRoom(*rc);
    const engine::GameObject* canvas = elements_.mainCanvas.Get();
    const engine::Canvas* c = canvas != nullptr ? canvas->GetComponent<engine::Canvas>() : nullptr;
    // A missing canvas gives a size of 0 by 0 and the refresh still runs.
    const engine::Rect pixels = c != nullptr ? c->PixelRect() : engine::Rect{};
    refresh_.Refresh(readout_, elements_, pixels.width, pixels.height, e.GetDisplay().Height());
    // Cleared only here, after ReadRoom and the refresh have both seen them. Without a controller
    // they stay set, so a pending change waits for a frame that can show it.
    settings.updateActionReports = false;
    settings.updateChatMessages = false;
  }

  TouchRoom room;
  room.screenWidth = e.GetDisplay().Width();
  room.screenHeight = e.GetDisplay().Height();
  room.frameSeconds = e.GetTime().deltaTime;
  room.currentFPS = settings.currentFPS;
  room.menuOpened = settings.input.menuOpened();
  room.hasSoldier = rc != nullptr && rc->Life().ourPlayer().Alive();
  room.timeToPurchase = rc != nullptr ? rc->Life().timeToPurchase() : 0;
  const int buyTaps = touch_.Poll(e.GetInput().Touches(), room, settings.input);
  // One call per tap, because each tap toggles the window: two in one frame must not merge into
  // one.
  for (int i = 0; i < buyTaps && rc != nullptr; ++i) rc->OpenBuyMenu();
  if (engine::Image* knob = elements_.moveButton.Get()) {
    const engine::Vec2 at = touch_.KnobPosition();
    engine::Transform& t = knob->GetTransform();
    // Written only when the knob has moved, so a resting pad leaves its transform untouched.
    if (t.Position() != engine::Vec3(at.x, at.y, 0)) t.SetPosition({at.x, at.y, 0});
  }
}

}  // namespace game
