#pragma once
// The arithmetic of a hit, the same on every peer: which side of the victim a hit came from, what
// one hit costs, and the health left after it. Values come from peers, so every result is bounded:
// the damage of one hit to [0, kMaxHitDamage], health read to [kLowestHealth, kFullHealth].
#include <cstdint>

#include "engine/math/types.h"

namespace game {

struct WeaponSet;

namespace damage {

inline constexpr int kFallBodyPart = -35;  // element 1 of a fall's record
inline constexpr int kNoDirection = 0;
inline constexpr int kFront = 1, kBack = 2, kLeft = 3, kRight = 4;
// Half the width of the band in the middle of a body where hits count as front or back.
inline constexpr float kCentralBand = 0.14f;
inline constexpr int kMaxHitDamage = 100000;
inline constexpr int kFullHealth = 100;
inline constexpr int kLowestHealth = -1;
inline constexpr int kShotgunDivisor = 5;

// The hit direction for a hit point in the victim root's local coordinates (x to its right, z to
// its front); exactly on a band edge the direction stays `current`.
int HitDirection(engine::Vec3 local, int current);

// What one hit costs. `entry` is the weapon at the record's index, or none when the index lies
// outside the list: then the cost is the index's magnitude (falls send their damage negated).
int HitDamage(const WeaponSet* entry, std::int32_t weaponIndex, std::int32_t bodyPart);

// The health after `damage`, from a health read off the property (clamped first); it may go
// below 0, which is a death.
int HealthAfter(std::int64_t health, std::int64_t damage);

}  // namespace damage
}  // namespace game
