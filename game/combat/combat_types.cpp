/*
 * Binds each combat component class to its kTypeName in the registry it is given. Template data
 * refers to components by these same strings, as the shop does when it looks for
 * PlayerWeapons::kTypeName.
 */
#include "game/combat/combat_types.h"

#include <string>

#include "engine/core/object_template.h"
#include "game/combat/ammo_spot.h"
#include "game/combat/bullet_auto_destroy.h"
#include "game/combat/damage_network.h"
#include "game/combat/fps_weapon.h"
#include "game/combat/hit_box.h"
#include "game/combat/player_network.h"
#include "game/combat/player_weapons.h"
#include "game/combat/reload_sound.h"

namespace game {

// A new component that templates should name needs its own line here; the lines do not depend on
// one another.
void RegisterCombatTypes(engine::ComponentTypes& types) {
  types.Register<AmmoSpot>(std::string(AmmoSpot::kTypeName));
  types.Register<BulletAutoDestroy>(std::string(BulletAutoDestroy::kTypeName));
  types.Register<DamageNetwork>(std::string(DamageNetwork::kTypeName));
  types.Register<FPSWeapon>(std::string(FPSWeapon::kTypeName));
  types.Register<HitBox>(std::string(HitBox::kTypeName));
  types.Register<PlayerNetwork>(std::string(PlayerNetwork::kTypeName));
  types.Register<PlayerWeapons>(std::string(PlayerWeapons::kTypeName));
  types.Register<ReloadSound>(std::string(ReloadSound::kTypeName));
}

}  // namespace game
