#pragma once
// The seams through which the HUD reads what other parts of the game own and have not all been
// built yet. Each is an interface that the owner's component implements; the HUD finds it on the
// object it belongs to, and shows nothing for a value that has no source.
#include <optional>

#include "game/hud/hud_readout.h"

namespace game {

// On the local soldier (its root or an object below it): the weapon inventory, with the weapon in
// hand.
class WeaponInHandSource {
 public:
  virtual ~WeaponInHandSource() = default;
  // None while no weapon is in hand.
  virtual std::optional<WeaponReadout> WeaponInHand() const = 0;
};

// On the round controller's object: the cash economy.
class CashSource {
 public:
  virtual ~CashSource() = default;
  virtual CashReadout Cash() const = 0;
};

}  // namespace game
