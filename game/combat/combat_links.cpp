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

void CombatLinks::AddKillCash(int bodyPart) {
  // -1 is the cash economy's code for a round win; a kill is never one.
  const int paid = bodyPart == -1 ? kUnrecordedHitPaysAs : bodyPart;
  killsPaid_.push_back(paid);
  if (addKillCash) addKillCash(paid);
}

void CombatLinks::AddCashDelayed() {
  ++delayedPaymentsStarted_;
  if (addCashDelayed) addCashDelayed();
}

engine::GameObject* CombatLinks::LocalSoldier() const {
  for (engine::GameObject* o : engine_.FindObjectsWithTag("Player"))
    if (!o->DestroyRequested()) return o;
  return nullptr;
}

}  // namespace game
