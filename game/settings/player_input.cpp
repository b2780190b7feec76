#include "game/settings/player_input.h"

#include <cmath>

namespace game {
namespace {

// A peer never writes these, but a broken touch driver must not turn the look into not-a-number.
engine::Vec2 FiniteOrZero(engine::Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y) ? v : engine::Vec2(0, 0); }

}  // namespace

void PlayerInput::SetMoveDirection(engine::Vec2 direction) { moveDirection_ = FiniteOrZero(direction); }
void PlayerInput::SetLookDirection(engine::Vec2 direction) { lookDirection_ = FiniteOrZero(direction); }

int PlayerInput::TakeWeaponSlot() {
  if (switchWeaponIndex_ < kFirstWeaponSlot || switchWeaponIndex_ > kLastWeaponSlot)
    switchWeaponIndex_ = kFirstWeaponSlot;
  return switchWeaponIndex_;
}

}  // namespace game
