/*
 * Turns key states and mouse motion into writes on the shared input record. Update writes the
 * movement axes first, then works out whether the pointer should be locked, and only then reads
 * look, fire and aim, which depend on the lock the display reports. OnDisable gives the pointer
 * back and zeroes the movement and look, which would otherwise keep their last values.
 */
#include "game/player/desktop_controls.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "game/player/fps_controller.h"
#include "game/player/soldier_ownership.h"
#include "game/settings/game_settings.h"

namespace game {
namespace {

// Indices into the key bindings (see GameSettings::playerKeysNames).
enum Binding : int {
  kFire = 0,
  kAim = 1,
  kPrimary = 2,
  kSecondary = 3,
  kSpecial = 4,
  kReload = 5,
  kFront = 6,
  kBack = 7,
  kLeft = 8,
  kRight = 9,
  kJump = 12,
  kUse = 14,
};

constexpr double kSearchInterval = 0.5;  // seconds between looks for a soldier while there is none

}  // namespace

// A soldier once found is kept until its reference goes empty. Only then is it searched for again,
// and a search that fails at 10.0 s is not repeated before 10.5 s.
bool DesktopControls::SoldierAlive() {
  engine::Engine& e = GetEngine();
  if (!soldier_ && e.GetTime().time >= nextSearch_) {
    nextSearch_ = e.GetTime().time + kSearchInterval;
    soldier_ = FindLocalSoldier(e);
  }
  return static_cast<bool>(soldier_);
}

void DesktopControls::Update() {
  engine::Engine& e = GetEngine();
  const engine::Input& in = e.GetInput();
  GameSettings& settings = Settings(e);
  PlayerInput& input = settings.input;
  auto key = [&](Binding b) { return settings.playerKeys[static_cast<std::size_t>(b)]; };
  auto axis = [&](Binding plus, Binding minus) {
    // Opposite keys held together cancel: 1 - 1 = 0.
    return (in.GetKey(key(plus)) ? 1.0f : 0.0f) - (in.GetKey(key(minus)) ? 1.0f : 0.0f);
  };
  input.SetKeyboardMove({axis(kRight, kLeft), axis(kFront, kBack)});

  // The mouse turns the view and fires only while the pointer is locked to the game: otherwise
  // it points at windows, and a click there must not shoot.
  const bool wanted = SoldierAlive() && !input.menuOpened();
  // The display is told only when the wish changes, not every frame.
  if (wanted != wantLocked_) {
    wantLocked_ = wanted;
    e.GetDisplay().SetPointerLocked(wanted);
  }
  const bool locked = e.GetDisplay().PointerLocked();
  const float scale = std::isfinite(lookPerPixel) ? lookPerPixel : 0;
  input.SetPointerLook(locked ? in.PointerDelta() * scale : engine::Vec2(0, 0));
  if (locked && in.GetKeyDown(key(kFire))) input.SetFiring(true);
  // The release does not ask for the lock: fire pressed while locked and let go over a window
  // would otherwise stay held.
  if (in.GetKeyUp(key(kFire))) input.SetFiring(false);
  if (in.GetKeyDown(key(kUse))) input.SetRefilling(true);
  if (in.GetKeyUp(key(kUse))) input.SetRefilling(false);
  if (locked && in.GetKeyDown(key(kAim))) input.RequestAim();
  if (in.GetKeyDown(key(kReload))) input.RequestReload();
  if (in.GetKeyDown(key(kJump))) input.RequestJump();
  if (in.GetKeyDown(key(kPrimary))) input.SelectWeaponSlot(1);
  if (in.GetKeyDown(key(kSecondary))) input.SelectWeaponSlot(2);
  if (in.GetKeyDown(key(kSpecial))) input.SelectWeaponSlot(3);
}

void DesktopControls::OnDisable() {
  if (wantLocked_) GetEngine().GetDisplay().SetPointerLocked(false);
  wantLocked_ = false;
  PlayerInput& input = Settings(GetEngine()).input;
  input.SetKeyboardMove({0, 0});
  input.SetPointerLook({0, 0});
}

void DesktopControls::Reflect(engine::Reflector& r) { r.Field("lookPerPixel", lookPerPixel); }

}  // namespace game
