/*
 * Stateless arithmetic: HitDamage prices a hit and HealthAfter subtracts a price from health, both
 * in clamped 64-bit values; HitDirection separately picks the side struck.
 */
#include "game/combat/damage_rules.h"

#include <algorithm>
#include <cstdlib>

#include "game/combat/weapon_set.h"

namespace game::damage {

int HitDirection(engine::Vec3 local, int current) {
  if (local.x > -kCentralBand && local.x < kCentralBand) return local.z > 0 ? kFront : kBack;
  if (local.x < -kCentralBand) return kLeft;
  if (local.x > kCentralBand) return kRight;
  return current;
}

int HitDamage(const WeaponSet* entry, std::int32_t weaponIndex, std::int32_t bodyPart) {
  std::int64_t dmg = 0;
  if (entry == nullptr) {
    // Widened before abs, since the magnitude of the lowest 32-bit value does not fit in 32 bits.
    dmg = std::abs(static_cast<std::int64_t>(weaponIndex));
  } else {
    dmg = bodyPart == 0 ? entry->headDamage : bodyPart == 1 ? entry->torsoDamage : entry->limbsDamage;
    // Applied per pellet: 100 becomes 20, so seven pellets landing cost 140.
    if (entry->fireType == FireType::Shotgun) dmg /= kShotgunDivisor;
  }
  return static_cast<int>(std::clamp<std::int64_t>(dmg, 0, kMaxHitDamage));
}

int HealthAfter(std::int64_t health, std::int64_t damage) {
  const std::int64_t hp = std::clamp<std::int64_t>(health, kLowestHealth, kFullHealth);
  const std::int64_t dmg = std::clamp<std::int64_t>(damage, 0, kMaxHitDamage);
  return static_cast<int>(hp - dmg);
}

}  // namespace game::damage
