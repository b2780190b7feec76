// The received states of a remote soldier and where its copy is shown between them.
#include "game/player/state_buffer.h"

#include <gtest/gtest.h>

#include <limits>

namespace game {
namespace {

using engine::Vec3;

TEST(StateBuffer, ACopyIsShownBetweenTheSamplesAroundTheMomentOrAtTheNewest) {
  StateBuffer buffer;
  EXPECT_FALSE(buffer.PositionAt(5).has_value());  // nothing received: the copy stays where it is
  ASSERT_EQ(buffer.Add(1, {0, 0, 0}), StateBuffer::Added::Kept);
  ASSERT_EQ(buffer.Add(2, {10, 0, 0}), StateBuffer::Added::Kept);
  ASSERT_EQ(buffer.Add(3, {10, 4, 0}), StateBuffer::Added::Kept);
  struct Case {
    double t;
    Vec3 shown;
  } cases[] = {
      {1.5, {5, 0, 0}},  // between the two oldest
      {2.25, {10, 1, 0}},  // between the two newest
      {2, {10, 0, 0}},  // on a sample
      {7, {10, 4, 0}},  // samples stopped: held at the newest, no extrapolation
      {0.2, {0, 0, 0}},  // before every sample: at the oldest
  };
  for (const Case& c : cases) {
    const std::optional<Vec3> shown = buffer.PositionAt(c.t);
    ASSERT_TRUE(shown.has_value()) << c.t;
    EXPECT_NEAR(glm::length(*shown - c.shown), 0, 1e-5f) << c.t;
  }
}

TEST(StateBuffer, SamplesSentAtOneMomentShowTheOlder) {
  StateBuffer buffer;
  buffer.Add(5, {1, 0, 0});
  buffer.Add(5, {2, 0, 0});
  EXPECT_EQ(buffer.Count(), 2);
  EXPECT_EQ(buffer.PositionAt(4.9), Vec3(1, 0, 0));
  EXPECT_EQ(buffer.PositionAt(5), Vec3(2, 0, 0));
}

TEST(StateBuffer, KeepsTheNewestTwentyAndDropsLateOrUnusableSamples) {
  StateBuffer buffer;
  for (int i = 0; i < 25; ++i) ASSERT_EQ(buffer.Add(i, {static_cast<float>(i), 0, 0}), StateBuffer::Added::Kept);
  EXPECT_EQ(buffer.Count(), StateBuffer::kSize);
  EXPECT_EQ(buffer[0].pos.x, 24);
  EXPECT_EQ(buffer[StateBuffer::kSize - 1].pos.x, 5);
  EXPECT_EQ(buffer.PositionAt(0), Vec3(5, 0, 0));

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    double timestamp;
    Vec3 pos;
    StateBuffer::Added added;
  } cases[] = {
      {23.5, {0, 0, 0}, StateBuffer::Added::OutOfOrder},
      {30, {nan, 0, 0}, StateBuffer::Added::Unusable},
      {30, {0, inf, 0}, StateBuffer::Added::Unusable},
      {30, {0, 0, 2e4f}, StateBuffer::Added::Unusable},
      {std::numeric_limits<double>::quiet_NaN(), {0, 0, 0}, StateBuffer::Added::Unusable},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(buffer.Add(c.timestamp, c.pos), c.added) << c.timestamp;
    EXPECT_EQ(buffer[0].pos.x, 24);  // unchanged
    EXPECT_EQ(buffer.Count(), StateBuffer::kSize);
  }
  EXPECT_EQ(buffer.Add(24, {7, 0, 0}), StateBuffer::Added::Kept);  // the same moment is not late
}

}  // namespace
}  // namespace game
