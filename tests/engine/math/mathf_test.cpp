// The math helpers against values worked out by hand: x right, y up, z forward, degrees, Euler
// angles applied roll (z), then pitch (x), then yaw (y).
#include "engine/math/mathf.h"

#include <gtest/gtest.h>

namespace {

using engine::Quat;
using engine::Vec3;
namespace m = engine::math;

const Vec3 kForward{0, 0, 1}, kRight{1, 0, 0}, kUp{0, 1, 0};

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Euler, SingleAxesTurnTheWayTheConventionsSay) {
  ExpectNear(m::Euler(0, 90, 0) * kForward, kRight);  // yaw right
  ExpectNear(m::Euler(30, 0, 0) * kForward, {0, -0.5f, 0.8660254f});  // positive pitch looks down
  ExpectNear(m::Euler(0, 0, 90) * kRight, kUp);  // roll about forward
}

TEST(Euler, RollThenPitchThenYaw) {
  // Pitch before yaw: the right axis, untouched by pitch, is turned by the yaw to -z.
  ExpectNear(m::Euler(90, 90, 0) * kRight, {0, 0, -1});
  ExpectNear(m::Euler(90, 90, 0) * kForward, {0, -1, 0});
  // Roll before pitch: right rolls up, then the pitch turns up to forward.
  ExpectNear(m::Euler(90, 0, 90) * kRight, kForward);
  ExpectNear(m::AngleAxis(90, {0, 2, 0}) * kForward, kRight);  // the axis need not be unit
}

TEST(Euler, AnglesComeBackInZeroTo360) {
  const struct {
    Vec3 given, read;
  } cases[] = {
      {{30, 45, 60}, {30, 45, 60}}, {{-20, 370, -5}, {340, 10, 355}},
      {{0, 180, 0}, {0, 180, 0}},   {{90, 30, 0}, {90, 30, 0}},  // straight down: yaw and roll share an axis
      {{270, 0, 0}, {270, 0, 0}},
  };
  for (const auto& c : cases) {
    const Vec3 read = m::EulerAngles(m::Euler(c.given));
    SCOPED_TRACE(testing::Message() << "given " << c.given.x << " " << c.given.y << " " << c.given.z);
    ExpectNear(read, c.read, 2e-2f);
    EXPECT_LT(m::Angle(m::Euler(read), m::Euler(c.given)), 0.05f);
  }
}

TEST(Rotations, LookRotationAnglesAndSteps) {
  ExpectNear(m::EulerAngles(m::LookRotation(kRight)), {0, 90, 0}, 1e-3f);
  ExpectNear(m::EulerAngles(m::LookRotation({0, -1, 1})), {45, 0, 0}, 1e-3f);
  ExpectNear(m::LookRotation(kUp) * kForward, kUp);  // forward along up still works
  EXPECT_EQ(m::LookRotation({0, 0, 0}), Quat(1, 0, 0, 0));

  const Quat identity(1, 0, 0, 0);
  EXPECT_NEAR(m::Angle(identity, m::Euler(0, 90, 0)), 90, 1e-3f);
  EXPECT_NEAR(m::Angle(kRight, kUp), 90, 1e-4f);
  EXPECT_EQ(m::Angle(kRight, Vec3(0, 0, 0)), 0);
  ExpectNear(m::EulerAngles(m::RotateTowards(identity, m::Euler(0, 90, 0), 30)), {0, 30, 0}, 1e-3f);
  EXPECT_NEAR(m::Angle(m::RotateTowards(identity, m::Euler(0, 20, 0), 30), m::Euler(0, 20, 0)), 0, 0.05f);
  ExpectNear(m::Slerp(identity, m::Euler(0, 90, 0), 0.5f) * kForward, {0.70710678f, 0, 0.70710678f});
  ExpectNear(m::Slerp(identity, m::Euler(0, 90, 0), 2.0f) * kForward, kRight);  // t is clamped
}

TEST(Scalars, LerpClampsAndAnglesWrap) {
  const struct { float t, expected; } lerps[] = {{-0.5f, 0}, {0, 0}, {0.25f, 2.5f}, {1, 10}, {1.5f, 10}};
  for (const auto& c : lerps) EXPECT_FLOAT_EQ(m::Lerp(0, 10, c.t), c.expected) << c.t;
  ExpectNear(m::Lerp(Vec3(0, 0, 0), Vec3(2, 4, 6), 2), {2, 4, 6});
  EXPECT_EQ(m::Lerp(engine::Color(0, 0, 0, 0), engine::Color(1, 1, 1, 1), 0.5f), engine::Color(0.5f, 0.5f, 0.5f, 0.5f));

  const struct {
    float from, to, delta;
  } deltas[] = {{10, 350, -20}, {350, 10, 20}, {0, 180, 180}, {0, -180, 180}, {0, 720, 0}};
  for (const auto& c : deltas) EXPECT_FLOAT_EQ(m::DeltaAngle(c.from, c.to), c.delta) << c.from << " " << c.to;
  EXPECT_FLOAT_EQ(m::LerpAngle(350, 10, 0.5f), 360);
  EXPECT_FLOAT_EQ(m::Repeat(-1, 360), 359);
  EXPECT_FLOAT_EQ(m::Repeat(725, 360), 5);
  EXPECT_FLOAT_EQ(m::MoveTowards(0, 10, 3), 3);
  EXPECT_FLOAT_EQ(m::MoveTowards(9, 10, 3), 10);
  ExpectNear(m::MoveTowards(Vec3(0, 0, 0), Vec3(0, 0, 10), 4), {0, 0, 4});
  EXPECT_EQ(m::Clamp(40, 0, 31), 31);
}

}  // namespace
