/*
 * Each fixed step measures the local soldier's distance, reports entering or leaving the spot
 * through CombatLinks, and starts the refill routine while the prompt is held. The routine pays
 * for a successful refill and then holds refillingAmmo through its wait, which keeps FixedUpdate
 * from starting another.
 */
#include "game/combat/ammo_spot.h"

#include <glm/geometric.hpp>

#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "game/combat/combat_links.h"
#include "game/combat/fps_weapon.h"
#include "game/combat/player_weapons.h"
#include "game/settings/game_settings.h"

namespace game {
namespace {

FPSWeapon* WeaponInHand(engine::GameObject* soldier) {
  if (soldier == nullptr) return nullptr;
  auto* weapons = soldier->GetComponentInChildren<PlayerWeapons>(true);
  return weapons != nullptr ? weapons->currentSelectedWeapon.Get() : nullptr;
}

}  // namespace

// Callers invoke this only when the state flips, so the ammoSpotChanged listeners hear changes
// rather than every step.
void AmmoSpot::SetInside(bool inside) {
  isInside = inside;
  GetEngine().Get<CombatLinks>().SetInAmmoSpot(inside);
}

void AmmoSpot::FixedUpdate() {
  CombatLinks& links = GetEngine().Get<CombatLinks>();
  engine::GameObject* soldier = links.LocalSoldier();
  if (soldier == nullptr) {
    distance = -1;
    if (isInside) SetInside(false);
    return;
  }
  distance = glm::distance(GetTransform().Position(), soldier->GetTransform().Position());
  if (distance > 0 && distance < distanceToBuyLimit) {
    if (!isInside) SetInside(true);
  } else {
    if (isInside) SetInside(false);
    return;
  }
  if (links.inAmmoSpot() && Settings(GetEngine()).input.refillingAmmo() && !refillingAmmo &&
      !IsRoutineRunning("RefillAmmo"))
    StartRoutine(RefillAmmo(), "RefillAmmo");
}

engine::Routine AmmoSpot::RefillAmmo() {
  CombatLinks& links = GetEngine().Get<CombatLinks>();
  FPSWeapon* weapon = WeaponInHand(links.LocalSoldier());
  // The order matters: RefillAmmo changes the weapon, so it runs last, once the cash is known to
  // suffice, and its success alone leads to the charge.
  if (weapon == nullptr || links.Cash() < CombatLinks::kRefillPrice || !weapon->RefillAmmo()) co_return;
  refillingAmmo = true;
  links.ChargeRefill();
  co_await engine::WaitSeconds(kLockSeconds);
  refillingAmmo = false;
}

void AmmoSpot::Reflect(engine::Reflector& r) { r.Field("distanceToBuyLimit", distanceToBuyLimit); }

}  // namespace game
