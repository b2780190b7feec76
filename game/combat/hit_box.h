#pragma once
// A hit box of a remote soldier's copy: a trigger collider on an object tagged "Body". A shot
// that meets it hands over the damage record (attacker's weapon index, body part, hit direction)
// and the hit point. Turning a record into health and deaths comes with the damage rules; until
// a handler is set, each record is kept here and changes nothing else.
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/types.h"
#include "game/player/soldier_damage.h"

namespace game {

class HitBox : public engine::Behaviour<HitBox> {
 public:
  static constexpr std::string_view kTypeName = "HitBox";
  std::string_view TypeName() const override { return kTypeName; }

  enum BodyPart : int { Head = 0, Torso = 1, Limbs = 2 };

  struct Hit {
    DamageRecord record{};
    engine::Vec3 point{0, 0, 0};
  };

  BodyPart bodyPart = Torso;
  std::function<void(const DamageRecord&, engine::Vec3)> handler;

  void Damage(const DamageRecord& record, engine::Vec3 hitPos);
  const std::vector<Hit>& Hits() const { return hits_; }

  void Reflect(engine::Reflector& r) override;

 private:
  std::vector<Hit> hits_;
};

}  // namespace game
