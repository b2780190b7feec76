#pragma once
// The touch controls' hand-over to gameplay: stick and look deflection, and the button requests.
// Each request kind has one rule for who takes it back:
// - held (fire, refill): the touch controls set it when a finger lands and clear it when that
//   finger lifts; the weapon inventory also drops the fire request after each shot of a weapon
//   that is not automatic.
// - one-shot (reload, aim, jump): the touch controls raise it, and the one consumer takes it with
//   its Consume method, which clears it.
// - the weapon slot: each tap on the switch button adds one; the inventory folds the count back
//   into 1..3 when it reads it, and selects the slot when the value changes.
// While an in-room window holds the input (`menuOpened`), movement and look read as zero; the
// requests are kept, and their consumers decide (they stop acting on input while it is set).
// A keyboard and mouse (the desktop controls) hand over beside the touch controls: their stick
// and look are added to the touch controls' (the stick's length kept within 1), and they raise
// and clear the same requests, on key presses and releases only, so neither producer undoes the
// other's.
// Each spawn of the local soldier drops the one-shot requests, so a tap made while dead or in a
// window does not act on the new soldier; a jump asked for in the air or on a ladder still waits
// for the ground.
#include "engine/math/types.h"

namespace game {

class PlayerInput {
 public:
  static constexpr int kFirstWeaponSlot = 1;
  static constexpr int kLastWeaponSlot = 3;

  // --- whether a window holds the input (kept by the round controller every frame) ---
  bool menuOpened() const { return menuOpened_; }
  void SetMenuOpened(bool opened) { menuOpened_ = opened; }

  // --- stick and look, written every frame ---
  engine::Vec2 moveDirection() const;
  engine::Vec2 lookDirection() const;
  void SetMoveDirection(engine::Vec2 direction);
  void SetLookDirection(engine::Vec2 direction);
  // The keyboard's stick and the mouse's look, written every frame by the desktop controls.
  void SetKeyboardMove(engine::Vec2 direction);
  void SetPointerLook(engine::Vec2 direction);

  // --- held requests ---
  bool mobileFiring() const { return mobileFiring_; }
  void SetFiring(bool held) { mobileFiring_ = held; }
  bool refillingAmmo() const { return refillingAmmo_; }
  void SetRefilling(bool held) { refillingAmmo_ = held; }

  // --- one-shot requests: raised by a tap, cleared by the one consumer ---
  bool mobileReloading() const { return mobileReloading_; }
  bool mobileAiming() const { return mobileAiming_; }
  bool mobileJumping() const { return mobileJumping_; }
  void RequestReload() { mobileReloading_ = true; }
  void RequestAim() { mobileAiming_ = true; }
  void RequestJump() { mobileJumping_ = true; }
  // True once per request: the request is cleared by reading it.
  bool ConsumeReload() { return Take(mobileReloading_); }
  bool ConsumeAim() { return Take(mobileAiming_); }
  bool ConsumeJump() { return Take(mobileJumping_); }
  // The local soldier spawned: reload, aim and jump requests made before it lived are dropped.
  void DropOneShotRequests() { mobileReloading_ = mobileAiming_ = mobileJumping_ = false; }

  // --- weapon slot ---
  int switchWeaponIndex() const { return switchWeaponIndex_; }
  void RequestWeaponSwitch() { ++switchWeaponIndex_; }
  // The slot to select: a count outside 1..3 is folded back to 1 (and kept so).
  int TakeWeaponSlot();
  // A key that names its slot (1..3) selects it directly; other values are ignored.
  void SelectWeaponSlot(int slot);
  // The buy menu's reset.
  void ResetWeaponSlot() { switchWeaponIndex_ = kFirstWeaponSlot; }

 private:
  static bool Take(bool& request) {
    const bool raised = request;
    request = false;
    return raised;
  }

  bool menuOpened_ = false;
  engine::Vec2 moveDirection_{0, 0};
  engine::Vec2 lookDirection_{0, 0};
  engine::Vec2 keyboardMove_{0, 0};
  engine::Vec2 pointerLook_{0, 0};
  bool mobileFiring_ = false;
  bool mobileReloading_ = false;
  bool mobileAiming_ = false;
  bool mobileJumping_ = false;
  int switchWeaponIndex_ = kFirstWeaponSlot;
  bool refillingAmmo_ = false;
};

}  // namespace game
