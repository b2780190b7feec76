/*
 * Checks the rules of movement on plain vectors and numbers, with no soldier or physics running.
 * They cover the way from stick to velocity, on the ground and on a ladder, and then slopes, falls
 * and the damage falls do. The smoothing of the stick works on state that the caller passes back
 * in each frame, so its tests run it over many frames.
 */
#include "game/player/movement_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/math/mathf.h"

namespace game::movement {
namespace {

using engine::Vec2;
using engine::Vec3;

constexpr float kFrame = 1.0f / 60;

TEST(MovementRules, SlowWalkNeedsARunSlowerThanTheWalk) {
  const Vec2 deflections[] = {{0, 0}, {0.2f, 0.1f}, {0.49f, -0.49f}, {0.5f, 0}, {1, 1}, {-0.3f, 0.9f}};
  for (Vec2 d : deflections) {
    EXPECT_FALSE(IsSlowWalk(d, 11, 9)) << d.x << "," << d.y;  // the default speeds: never
    // Both axes have to stay under 0.5; (0.5, 0) and (-0.3, 0.9) already fail on one of them.
    const bool small = std::fabs(d.x) < 0.5f && std::fabs(d.y) < 0.5f;
    EXPECT_EQ(IsSlowWalk(d, 4, 9), small) << d.x << "," << d.y;
  }
}

// Holds the stick for `seconds` at 60 frames a second.
SmoothedInput Hold(Vec2 raw, float seconds, float& fallSlowDown, bool limitDiagonal = true) {
  // Begins from a fresh input on each call, while fallSlowDown is the caller's and carries on; 3
  // seconds make 180 steps.
  SmoothedInput s;
  for (int i = 0; i < static_cast<int>(seconds * 60); ++i) SmoothInput(s, fallSlowDown, raw, limitDiagonal, kFrame);
  return s;
}

TEST(MovementRules, DiagonalInputSettlesAtThreeQuartersAndStraightInputAtOne) {
  struct Case {
    Vec2 raw;
    bool limit;
    float factor;
  } cases[] = {{{1, 1}, true, 0.75f}, {{-1, 1}, true, 0.75f}, {{0, 1}, true, 1}, {{1, 0}, true, 1}, {{1, 1}, false, 1}};
  for (const Case& c : cases) {
    float slowDown = 1;
    const SmoothedInput s = Hold(c.raw, 3, slowDown, c.limit);
    // The axes still settle at their raw values and the limit acts through the factor alone, so
    // (1, 1) ends at a length of 1.41 * 0.75 = 1.06.
    EXPECT_NEAR(s.inputModifyFactor, c.factor, 1e-4f) << c.raw.x << "," << c.raw.y;
    EXPECT_NEAR(s.inputX, c.raw.x, 1e-4f);
    EXPECT_NEAR(s.inputY, c.raw.y, 1e-4f);
  }
}

TEST(MovementRules, AFallSlowDownDampsTheInputAndRecovers) {
  float slowDown = kFallSlowDown;
  SmoothedInput s;
  SmoothInput(s, slowDown, {0, 1}, true, kFrame);
  EXPECT_NEAR(slowDown, kFallSlowDown + (1 - kFallSlowDown) * kFrame * kSlowDownRecovery, 1e-5f);
  EXPECT_LT(s.inputModifyFactor, 0.5f * kFrame * kDiagonalSmoothing);
  const SmoothedInput later = Hold({0, 1}, 3, slowDown);
  EXPECT_NEAR(slowDown, 1, 1e-4f);
  EXPECT_NEAR(later.inputModifyFactor, 1, 1e-3f);
}

TEST(MovementRules, SlideDirectionIsDownTheSlopeOrNoneWhenDegenerate) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A level floor, upright walls, a ceiling, zero and NaN give no downhill direction. The tilt of
  // 1e-30 is there because its square underflows to zero in a float, which leaves no length to
  // normalise by.
  const Vec3 none[] = {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0}, {0, 0, 0}, {nan, 1, 0}, {1e-30f, 1, 0}};
  for (Vec3 n : none) EXPECT_FALSE(DownSlope(n).has_value()) << n.x << "," << n.y << "," << n.z;

  // These normals need not have unit length. For (0.7, 0.7, 0) the result is about (0.71, -0.71,
  // 0): at right angles to the normal, downwards, and towards the side the normal leans to.
  const Vec3 slopes[] = {{0.7f, 0.7f, 0}, {0, 0.9f, -0.3f}, {-0.2f, 0.5f, 0.6f}, {0.01f, 1, 0}};
  for (Vec3 n : slopes) {
    const std::optional<Vec3> d = DownSlope(n);
    ASSERT_TRUE(d.has_value()) << n.x << "," << n.y << "," << n.z;
    EXPECT_NEAR(glm::length(*d), 1, 1e-5f);
    EXPECT_NEAR(glm::dot(*d, glm::normalize(n)), 0, 1e-5f);
    EXPECT_LT(d->y, 0);  // downhill
    EXPECT_GT(glm::dot(Vec3(d->x, 0, d->z), Vec3(n.x, 0, n.z)), 0);  // the way the slope falls
  }
}

TEST(MovementRules, SlopeAngleIsMeasuredFromWorldUp) {
  EXPECT_NEAR(SlopeAngle({0, 1, 0}), 0, 1e-3f);
  EXPECT_NEAR(SlopeAngle(glm::normalize(Vec3(1, 1, 0))), 45, 1e-3f);
  EXPECT_NEAR(SlopeAngle({0, 0, 1}), 90, 1e-3f);
}

TEST(MovementRules, FallDamageIsFivePerUnitTruncatedAndBounded) {
  // Damage is negative: 10.19 * 5 = 50.95 is cut to -50. The bound matters for huge and infinite
  // falls, since converting a float beyond the integer's range is undefined.
  struct Case {
    float distance;
    std::int32_t damage;
  } cases[] = {{12, -60},
               {10.19f, -50},
               {10.0f, -50},
               {0.1f, 0},
               {-3, 0},
               {1e30f, -1000000},
               {std::numeric_limits<float>::infinity(), -1000000},
               {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const Case& c : cases) {
    const auto record = FallDamageRecord(c.distance);
    EXPECT_EQ(record[0], c.damage) << c.distance;
    EXPECT_EQ(record[1], kFallBodyPart);
    EXPECT_EQ(record[2], kNoHitDirection);
  }
}

TEST(MovementRules, OnlyAFallBeyondTheThresholdHurts) {
  EXPECT_FALSE(LandingHurts(10, 0, 10));  // exactly the threshold
  EXPECT_TRUE(LandingHurts(12, 0, 10));
  EXPECT_FALSE(LandingHurts(0, 0, 10));  // a jump that lands where it started
  EXPECT_FALSE(LandingHurts(5, 8, 10));  // landing higher up
}

TEST(MovementRules, LookingDownAtTheThresholdClimbsDown) {
  EXPECT_TRUE(ClimbsDown(-0.4f, -0.4f));
  EXPECT_TRUE(ClimbsDown(-0.9f, -0.4f));
  EXPECT_FALSE(ClimbsDown(-0.39f, -0.4f));
  EXPECT_FALSE(ClimbsDown(0.5f, -0.4f));
}

TEST(MovementRules, LadderVelocityClimbsAlongTheLadderAndPushesIntoIt) {
  SmoothedInput s{0, 1, 1};
  const engine::Quat facingSouth = engine::math::Euler(0, 180, 0);
  const Vec3 up = LadderVelocity(facingSouth, {0, 1, 0}, s, 6.5f, false);
  EXPECT_NEAR(up.y, 6.5f, 1e-4f);
  EXPECT_NEAR(up.z, -6.5f / kLadderCrossDivisor, 1e-4f);  // into a ladder whose z points south
  EXPECT_NEAR(up.x, 0, 1e-4f);
  EXPECT_NEAR(LadderVelocity(facingSouth, {0, 1, 0}, s, 6.5f, true).y, -6.5f, 1e-4f);
  // Sideways input alone has no climbing part, so the whole velocity is the sideways speed.
  s = {1, 0, 1};
  EXPECT_NEAR(glm::length(LadderVelocity(facingSouth, {0, 1, 0}, s, 6.5f, false)), 6.5f / kLadderCrossDivisor, 1e-4f);

  const Vec3 jump = LadderJumpVelocity(facingSouth, 0, 8);
  EXPECT_NEAR(jump.y, 8, 1e-4f);
  EXPECT_NEAR(jump.z, kLadderJumpBack, 1e-4f);  // away from the ladder
}

TEST(MovementRules, WalkingFollowsTheSoldiersFacingWithTheAntiBumpPush) {
  const SmoothedInput s{0, 1, 0.5f};
  const Vec3 v = WalkVelocity(engine::math::Euler(0, 90, 0), s, 0.75f, 9);
  // Forward is +x at a yaw of 90, and 1 * 0.5 * 9 = 4.5. The downward push is 0.75 * 9 = 6.75: the
  // input factor of 0.5 does not weaken it.
  EXPECT_NEAR(v.x, 4.5f, 1e-4f);
  EXPECT_NEAR(v.y, -0.75f * 9, 1e-4f);
  EXPECT_NEAR(v.z, 0, 1e-4f);
}

}  // namespace
}  // namespace game::movement
