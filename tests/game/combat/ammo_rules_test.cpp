// The reload and refill arithmetic.
#include "game/combat/ammo_rules.h"

#include <gtest/gtest.h>

namespace game::ammo {
namespace {

TEST(AmmoRules, AReloadFillsTheClipAsFarAsTheReserveAllows) {
  struct Case {
    Counts before;
    int capacity;
    Counts after;
  };
  const Case cases[] = {
      {{0, 45}, 30, {30, 15}}, {{0, 20}, 30, {20, 0}}, {{12, 100}, 30, {30, 82}},
      {{25, 3}, 30, {28, 0}},  {{0, 30}, 30, {30, 0}}, {{29, 1}, 30, {30, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Reload(c.before, c.capacity), c.after) << c.before.clip << "/" << c.before.reserve;
}

TEST(AmmoRules, ARefillAddsAtMostOneClipUpToTheStartingReserveAndSaysWhetherItGrew) {
  struct Case {
    Counts before;
    int capacity, start;
    bool grew;
    int reserveAfter;
  };
  const Case cases[] = {
      {{30, 140}, 30, 150, true, 150},  // capped at the starting reserve
      {{30, 150}, 30, 150, false, 150},  // full
      {{30, 60}, 30, 150, true, 90},  // one clip's worth
      {{0, 10}, 0, 20, false, 10},  // a clip of 0 adds nothing and is no success
      {{5, 10}, -4, 20, false, 10},
  };
  for (const Case& c : cases) {
    Counts now = c.before;
    EXPECT_EQ(Refill(now, c.capacity, c.start), c.grew) << c.before.reserve << " cap " << c.capacity;
    EXPECT_EQ(now.reserve, c.reserveAfter);
    EXPECT_EQ(now.clip, c.before.clip);
  }
}

}  // namespace
}  // namespace game::ammo
