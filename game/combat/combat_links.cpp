#include "game/combat/combat_links.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/player/soldier_ownership.h"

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
  // The ammo spots ask every fixed step; the one found last answers while it still qualifies,
  // so the scene is searched only after it went away.
  if (engine::GameObject* known = localSoldier_.Get();
      known != nullptr && !known->DestroyRequested() && known->CompareTag(kLocalSoldierTag))
    return known;
  localSoldier_ = nullptr;
  for (engine::GameObject* o : engine_.FindObjectsWithTag(kLocalSoldierTag))
    if (!o->DestroyRequested()) {
      localSoldier_ = o;
      return o;
    }
  return nullptr;
}

}  // namespace game
