/*
 * Turns a hit on one collider into a damage request: the hit point becomes a direction in the
 * record, which then goes to the DamageNetwork of the soldier set by AssignVariables or, failing
 * that, of the root object.
 */
#include "game/combat/hit_box.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "game/combat/damage_network.h"
#include "game/combat/damage_rules.h"
#include "game/combat/player_network.h"

namespace game {

void HitBox::AssignVariables(PlayerNetwork& pn, BodyPart bp) {
  playerNetwork = &pn;
  bodyPart = bp;
}

void HitBox::Damage(DamageRecord values, engine::Vec3 hitPos) {
  engine::GameObject* soldier = nullptr;
  if (PlayerNetwork* pn = playerNetwork.Get()) soldier = &pn->Object();
  else soldier = &GetTransform().Root()->Object();
  cameraRelative = soldier->GetTransform().InverseTransformPoint(hitPos);
  values[2] = damage::HitDirection(cameraRelative, values[2]);
  lastRecord_ = values;
  ++hitCount_;
  // Without that component the hit is still recorded and counted.
  if (auto* request = soldier->GetComponent<DamageNetwork>()) request->ApplyDamage(values);
}

void HitBox::Reflect(engine::Reflector& r) { r.Field("bodyPart", bodyPart); }

}  // namespace game
