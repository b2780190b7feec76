/*
 * Computes clip and reserve counts as plain integers for a reload and a reserve refill.
 */
#include "game/combat/ammo_rules.h"

#include <algorithm>

namespace game::ammo {

Counts Reload(Counts now, int clipCapacity) {
  if (now.clip <= 0) {
    if (now.reserve > clipCapacity) return {clipCapacity, now.reserve - clipCapacity};
    return {now.reserve, 0};
  }
  // With 5 of 30 in the clip and 20 in reserve, 25 are needed, so the result is 25 and 0.
  const int need = clipCapacity - now.clip;
  if (now.reserve >= need) return {clipCapacity, now.reserve - need};
  return {now.clip + now.reserve, 0};
}

bool Refill(Counts& now, int clipCapacity, int startingReserve) {
  if (now.reserve >= startingReserve) return false;
  // The sum is taken in 64 bits so a large clip cannot overflow int.
  const long long grown = std::min<long long>(startingReserve, static_cast<long long>(now.reserve) + clipCapacity);
  if (grown <= now.reserve) return false;  // a clip of 0 (or less) adds nothing
  now.reserve = static_cast<int>(grown);
  return true;
}

}  // namespace game::ammo
