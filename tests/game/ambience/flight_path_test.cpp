// The flying camera's path: it passes every set point at its time, and position and direction
// change without a jump or a kink where legs meet, in every mode.
#include "game/ambience/flight_path.h"

#include <gtest/gtest.h>

#include <cmath>

namespace game {
namespace {

using engine::Vec3;

float Distance(Vec3 a, Vec3 b) { return std::sqrt(glm::dot(a - b, a - b)); }

std::vector<FlightPoint> Square() {
  // Legs of 2, 4, 3 and (back to the start in a loop) 5 seconds; one point looks along the path.
  return {
      {{0, 5, 0}, {0, 0, 1}, 2, 0},
      {{10, 6, 0}, {1, 0, 0}, 4, 0},
      {{10, 5, 10}, {0, 0, 0}, 0, 10.0f / 3},  // 10 units at 10/3 a second: 3 s
      {{0, 5, 10}, {-1, -0.5f, 0}, 5, 0},
  };
}

TEST(FlightPath, PassesEachSetPointAtItsTime) {
  for (FlightMode mode : {FlightMode::Loop, FlightMode::PingPong, FlightMode::Once}) {
    SCOPED_TRACE(static_cast<int>(mode));
    const std::vector<FlightPoint> points = Square();
    const FlightPath path(points, mode);
    const float expected[] = {0, 2, 6, 9};
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_FLOAT_EQ(path.TimeAt(i), expected[i]);
      const FlightPose pose = path.At(expected[i]);
      EXPECT_LT(Distance(pose.position, points[i].position), 1e-4f) << "point " << i;
      if (points[i].direction != Vec3(0, 0, 0)) {
        EXPECT_GT(glm::dot(pose.direction, glm::normalize(points[i].direction)), 0.9999f) << "point " << i;
      }
    }
    EXPECT_FLOAT_EQ(path.Duration(), mode == FlightMode::Loop ? 14 : 9);
  }
}

TEST(FlightPath, ContinuousInPositionDirectionAndVelocityWhereLegsMeet) {
  for (FlightMode mode : {FlightMode::Loop, FlightMode::PingPong}) {
    SCOPED_TRACE(static_cast<int>(mode));
    const FlightPath path(Square(), mode);
    const double h = 1e-3;
    for (double t : {2.0, 6.0, 9.0, 14.0, 18.0}) {  // in a loop 14 is the start again; back and forth turns at 9
      const FlightPose at = path.At(t), before = path.At(t - h), after = path.At(t + h);
      EXPECT_LT(Distance(before.position, at.position), 0.05f) << t;
      EXPECT_LT(Distance(after.position, at.position), 0.05f) << t;
      const Vec3 vIn = (at.position - before.position) / float(h);
      const Vec3 vOut = (after.position - at.position) / float(h);
      EXPECT_LT(Distance(vIn, vOut), 0.1f) << "velocity jumps at " << t;
      EXPECT_GT(glm::dot(before.direction, after.direction), 0.9999f) << "direction jumps at " << t;
      EXPECT_NEAR(glm::length(at.direction), 1, 1e-4f);
    }
  }
}

TEST(FlightPath, OpenPathsComeToRestAtTheirEndsAndLoopsRepeat) {
  const FlightPath once(Square(), FlightMode::Once);
  EXPECT_LT(Distance(once.At(100).position, Vec3(0, 5, 10)), 1e-4f);
  EXPECT_LT(Distance(once.At(9).position, once.At(9 - 1e-3).position), 1e-4f);  // no speed at the end
  const FlightPath pingPong(Square(), FlightMode::PingPong);
  EXPECT_LT(Distance(pingPong.At(12).position, pingPong.At(6).position), 1e-4f);  // mirrored about 9
  const FlightPath loop(Square(), FlightMode::Loop);
  EXPECT_LT(Distance(loop.At(5 + 14 * 1000).position, loop.At(5).position), 1e-2f);
  EXPECT_LT(Distance(loop.At(-1).position, loop.At(13).position), 1e-4f);
}

TEST(FlightPath, BadPointsGiveAFinitePath) {
  const float nan = std::nanf("");
  const FlightPath one({{{1, 2, 3}, {0, 0, 0}, 0, 0}}, FlightMode::Loop);
  EXPECT_EQ(one.At(7).position, Vec3(1, 2, 3));
  EXPECT_TRUE(FlightPath({}, FlightMode::Loop).Empty());
  const FlightPath bad({{{nan, 0, 0}, {nan, 0, 0}, nan, -1}, {{0, 0, 0}, {0, 0, 0}, 0, 0}}, FlightMode::Loop);
  EXPECT_FLOAT_EQ(bad.Duration(), 2 * FlightPath::kDefaultLegTime);
  for (double t = 0; t < 12; t += 0.25) {
    const FlightPose p = bad.At(t);
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(std::isfinite(p.position[i]));
      EXPECT_TRUE(std::isfinite(p.direction[i]));
    }
  }
  EXPECT_TRUE(std::isfinite(bad.At(std::nan("")).position.x));
}

}  // namespace
}  // namespace game
