#include "game/combat/combat_links.h"

#include "engine/core/engine.h"

namespace game {

void CombatLinks::ChargeRefill() {
  ++refillsCharged_;
  if (chargeRefill) chargeRefill();
}

void CombatLinks::ShotFired() {
  ++shotsFired_;
  if (shotFired) shotFired();
}

void CombatLinks::SetInAmmoSpot(bool inside) {
  inAmmoSpot_ = inside;
  if (ammoSpotChanged) ammoSpotChanged(inside);
}

engine::GameObject* CombatLinks::LocalSoldier() const {
  for (engine::GameObject* o : engine_.FindObjectsWithTag("Player"))
    if (!o->DestroyRequested()) return o;
  return nullptr;
}

}  // namespace game
