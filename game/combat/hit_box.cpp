#include "game/combat/hit_box.h"

#include "engine/core/reflect.h"

namespace game {

void HitBox::Damage(const DamageRecord& record, engine::Vec3 hitPos) {
  hits_.push_back({record, hitPos});
  if (handler) handler(record, hitPos);
}

void HitBox::Reflect(engine::Reflector& r) { r.Field("bodyPart", bodyPart); }

}  // namespace game
