// Generational slots: a released use reads as absent for good, while its slot is reused.
#include "engine/core/slot_map.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

// Checks that ids from a slot map pair a slot index with a generation, so that an id kept from a
// released use finds nothing even once its slot serves someone else. The tests acquire slots, keep
// their ids, and look them up before and after release and reuse.
TEST(SlotMap, AReleasedUseStaysAbsentWhileItsSlotServesTheNext) {
  SlotMap<std::string> map;
  const std::uint32_t a = map.Acquire();
  map[a] = "first";
  const SlotId first = map.IdOf(a);
  const std::uint32_t b = map.Acquire();
  EXPECT_NE(a, b);
  EXPECT_EQ(map.Find(first), &map[a]);
  EXPECT_EQ(map[a], "first");
  EXPECT_EQ(map.Live(), 2u);

  map.Release(a);
  EXPECT_EQ(map.Find(first), nullptr);
  EXPECT_FALSE(map.InUse(a));
  EXPECT_EQ(map.Live(), 1u);

  const std::uint32_t again = map.Acquire();
  EXPECT_EQ(again, a) << "a released slot is reused first";
  const SlotId second = map.IdOf(again);
  EXPECT_NE(second, first);
  EXPECT_NE(second.generation, 0u);
  EXPECT_EQ(map.Find(first), nullptr) << "the old use never reads as the new one";
  EXPECT_EQ(map.Find(second), &map[a]);
  // Counts slots, not uses: the third Acquire added none.
  EXPECT_EQ(map.size(), 2u);
}

TEST(SlotMap, IdsNeverHandedOutFindNothing) {
  SlotMap<int> map;
  const std::uint32_t slot = map.Acquire();
  const SlotId id = map.IdOf(slot);
  // In turn: a default id, generation 0 on a used slot, a generation not reached yet, and a slot
  // past the end.
  for (const SlotId bad : {SlotId{}, SlotId{slot, 0}, SlotId{slot, id.generation + 1}, SlotId{slot + 1, id.generation}})
    EXPECT_EQ(map.Find(bad), nullptr) << bad.index << "/" << bad.generation;
  EXPECT_TRUE(map.Holds(id));
}

}  // namespace
}  // namespace engine
