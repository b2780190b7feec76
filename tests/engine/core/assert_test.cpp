/*
 * Checks that the fatal macro ends the process with its message in either build, while the
 * assertion macro tests its condition only when NDEBUG is not defined, so its tests are chosen by
 * build.
 */
#include "engine/core/assert.h"

#include <gtest/gtest.h>

namespace {

TEST(AssertDeathTest, FatalStopsInEveryBuildNamingTheCause) {
  EXPECT_DEATH_IF_SUPPORTED(SKARNHOLD_FATAL("the module is missing"), "fatal: the module is missing");
}

#ifdef NDEBUG
TEST(Assert, ReleaseBuildsNeitherCheckNorEvaluateTheCondition) {
  int evaluated = 0;
  // The increment is the probe: it stays at 0 only if the condition never runs.
  SKARNHOLD_ASSERT(++evaluated < 0, "never evaluated");
  EXPECT_EQ(evaluated, 0);
}
#else
TEST(AssertDeathTest, DebugBuildsStopOnAFalseConditionNamingIt) {
  int evaluated = 0;
  SKARNHOLD_ASSERT(++evaluated == 1, "holds");
  EXPECT_EQ(evaluated, 1);
  EXPECT_DEATH_IF_SUPPORTED(SKARNHOLD_ASSERT(evaluated == 2, "slot out of range"),
                            "assertion failed: evaluated == 2: slot out of range");
}
#endif

}  // namespace
