#pragma once
// A hit box of a remote soldier's copy: a trigger collider on an object tagged "Body". A shot
// that meets it hands over the damage record (attacker's weapon index, body part, 0) and the hit
// point; the box fills in the hit direction from where the point lies on the soldier and asks the
// soldier's damage component for the damage.
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/math/types.h"
#include "game/player/soldier_damage.h"

namespace game {

class PlayerNetwork;

class HitBox : public engine::Behaviour<HitBox> {
 public:
  static constexpr std::string_view kTypeName = "HitBox";
  std::string_view TypeName() const override { return kTypeName; }

  enum BodyPart : int { Head = 0, Torso = 1, Limbs = 2 };

  BodyPart bodyPart = Torso;
  // The soldier the box belongs to; without one, the root of the box's object.
  engine::Ref<PlayerNetwork> playerNetwork;
  // The last hit point in the soldier root's local coordinates.
  engine::Vec3 cameraRelative{0, 0, 0};

  void AssignVariables(PlayerNetwork& pn, BodyPart bp);
  void Damage(DamageRecord values, engine::Vec3 hitPos);

  // The last record handed on (with its direction) and how many there were.
  const DamageRecord& LastRecord() const { return lastRecord_; }
  int HitCount() const { return hitCount_; }

  void Reflect(engine::Reflector& r) override;

 private:
  DamageRecord lastRecord_{};
  int hitCount_ = 0;
};

}  // namespace game
