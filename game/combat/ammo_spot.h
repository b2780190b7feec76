#pragma once
// A place on the map where the local soldier refills the reserve of the weapon in hand for cash.
// Within `distanceToBuyLimit` of the spot (not exactly on its centre) and while the player holds
// the refill prompt, a refill is tried every fixed step; a paid refill (one clip's worth, for
// the refill price) locks the spot for one second. A try that refills nothing costs nothing and
// does not lock, so the next fixed step may try again. At most one refill routine runs per spot.
#include <string_view>

#include "engine/core/component.h"

namespace game {

class AmmoSpot : public engine::Behaviour<AmmoSpot> {
 public:
  static constexpr std::string_view kTypeName = "AmmoSpot";
  std::string_view TypeName() const override { return kTypeName; }

  static constexpr float kLockSeconds = 1;

  float distanceToBuyLimit = 1.5f;
  float distance = -1;  // to the local soldier; -1 without one
  bool isInside = false;
  bool refillingAmmo = false;  // a paid refill happened less than a second ago

  void FixedUpdate() override;
  engine::Routine RefillAmmo();
  void Reflect(engine::Reflector& r) override;

 private:
  void SetInside(bool inside);
};

}  // namespace game
