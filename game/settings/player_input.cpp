#include "game/settings/player_input.h"

#include <cmath>

namespace game {
namespace {

// A peer never writes these, but a broken touch driver must not turn the look into not-a-number.
engine::Vec2 FiniteOrZero(engine::Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y) ? v : engine::Vec2(0, 0); }

}  // namespace

void PlayerInput::SetMoveDirection(engine::Vec2 direction) { moveDirection_ = FiniteOrZero(direction); }
void PlayerInput::SetLookDirection(engine::Vec2 direction) { lookDirection_ = FiniteOrZero(direction); }
void PlayerInput::SetKeyboardMove(engine::Vec2 direction) { keyboardMove_ = FiniteOrZero(direction); }
void PlayerInput::SetPointerLook(engine::Vec2 direction) { pointerLook_ = FiniteOrZero(direction); }

engine::Vec2 PlayerInput::moveDirection() const {
  if (menuOpened_) return {0, 0};
  const engine::Vec2 both = moveDirection_ + keyboardMove_;
  const float length = std::sqrt(both.x * both.x + both.y * both.y);
  // Only a second producer can push the stick past full deflection: it stops there.
  return keyboardMove_ == engine::Vec2(0, 0) || length <= 1 ? both : both / length;
}

engine::Vec2 PlayerInput::lookDirection() const {
  return menuOpened_ ? engine::Vec2(0, 0) : lookDirection_ + pointerLook_;
}

void PlayerInput::SelectWeaponSlot(int slot) {
  if (slot >= kFirstWeaponSlot && slot <= kLastWeaponSlot) switchWeaponIndex_ = slot;
}

int PlayerInput::TakeWeaponSlot() {
  if (switchWeaponIndex_ < kFirstWeaponSlot || switchWeaponIndex_ > kLastWeaponSlot)
    switchWeaponIndex_ = kFirstWeaponSlot;
  return switchWeaponIndex_;
}

}  // namespace game
