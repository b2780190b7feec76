// The window's frame figures come from the newest frames only, and broken durations are not
// counted.
#include "apps/skarnhold/frame_times.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(FrameTimes, QuantilesOfTheNewestFramesOnly) {
  skarnhold::FrameTimes times(5);
  EXPECT_EQ(times.Quantile(0.5), 0);
  // Old, slow frames (loading) drop out once five newer ones have come.
  for (const double s : {9.0, 8.0, 7.0}) times.Add(s);
  for (const double s : {0.004, 0.001, 0.003, 0.002, 0.010}) times.Add(s);
  EXPECT_EQ(times.Count(), 5u);
  EXPECT_DOUBLE_EQ(times.Quantile(0.0), 0.001);
  EXPECT_DOUBLE_EQ(times.Quantile(0.5), 0.003);
  EXPECT_DOUBLE_EQ(times.Quantile(0.95), 0.010);
  EXPECT_DOUBLE_EQ(times.Quantile(1.0), 0.010);
  EXPECT_DOUBLE_EQ(times.Quantile(7.0), 0.010);  // clamped to the slowest
}

TEST(FrameTimes, BrokenDurationsAreNotCounted) {
  skarnhold::FrameTimes times(4);
  times.Add(std::numeric_limits<double>::quiet_NaN());
  times.Add(std::numeric_limits<double>::infinity());
  times.Add(-0.001);
  EXPECT_EQ(times.Count(), 0u);
  times.Add(0.002);
  EXPECT_EQ(times.Count(), 1u);
  EXPECT_DOUBLE_EQ(times.Quantile(0.5), 0.002);
}

}  // namespace
