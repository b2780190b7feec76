#include "game/combat/weapon_set.h"

#include "engine/core/reflect.h"
#include "game/combat/fps_weapon.h"
#include "game/combat/player_weapons.h"

namespace game {

void WeaponSet::Reflect(engine::Reflector& r) {
  r.Field("firstPersonWeapon", firstPersonWeapon);
  r.Field("thirdPersonWeapon", thirdPersonWeapon);
  r.Field("weaponCost", weaponCost);
  r.Field("fireType", fireType);
  r.Field("timeToDeploy", timeToDeploy);
  r.Field("reloadTime", reloadTime);
  r.Field("fireRate", fireRate);
  r.Field("bulletsPerClip", bulletsPerClip);
  r.Field("reserveBullets", reserveBullets);
  r.Field("headDamage", headDamage);
  r.Field("torsoDamage", torsoDamage);
  r.Field("limbsDamage", limbsDamage);
  r.Field("fireSound", fireSound);
  r.Field("reloadSound", reloadSound);
  r.Field("takeInSound", takeInSound);
  r.Field("aimType", aimType);
  r.Field("aimFOV", aimFOV);
  r.Field("aimObject", aimObject);
  r.Field("scopeTexture", scopeTexture);
  r.Field("showThis", showThis);
}

}  // namespace game
