/*
 * Checks how AnimationClip stores keys and samples them, and the sine approximation in quat_math.
 * Most tests turn about y only, so one yaw angle in degrees describes a whole rotation and
 * expected values can be worked out by hand. Keys go in through the Add calls, FindTrack gives the
 * bone's track, and the static samplers read it, with or without a cursor kept between calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <limits>

#include "engine/anim/animation_clip.h"
#include "engine/anim/quat_math.h"

namespace engine {
namespace {

Quat AboutY(float degrees) { return glm::angleAxis(glm::radians(degrees), Vec3(0, 1, 0)); }

// Signed angle of a rotation about +y, in degrees (the rotations here have no other axis).
float YawOf(const Quat& q) {
  // Picking the form with w at or above zero keeps the result within -180 to 180. Without it, a
  // negated -20 degree rotation would read as 340.
  const Quat p = q.w < 0 ? -q : q;
  return glm::degrees(2.0f * std::atan2(p.y, p.w));
}

TEST(AnimationClip, RotationKeysSlerpAndHoldAtTheEnds) {
  AnimationClip clip("turn", 2.0f);
  ASSERT_TRUE(clip.AddRotationKey("Spine", 2.0f, AboutY(90)));  // out of order on purpose
  ASSERT_TRUE(clip.AddRotationKey("Spine", 0.0f, AboutY(0)));
  ASSERT_TRUE(clip.AddRotationKey("Spine", 1.0f, AboutY(30)));
  const BoneTrack& track = *clip.FindTrack("Spine");
  ASSERT_EQ(track.rotationKeys.size(), 3u);
  // Added as 2, 0, 1, the keys must end up sorted by time, because sampling looks for the two
  // neighbours of a time.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(track.rotationKeys[i].time, static_cast<float>(i));

  struct Case {
    float time;
    float yaw;
  };
  // Times outside the keys hold the nearest one. Between them the halves are 15, midway from 0 to
  // 30, and 60, midway from 30 to 90.
  for (const Case c : {Case{-1.0f, 0}, Case{0.0f, 0}, Case{0.5f, 15}, Case{1.0f, 30}, Case{1.5f, 60}, Case{2.0f, 90},
                       Case{5.0f, 90}}) {
    EXPECT_NEAR(YawOf(AnimationClip::SampleRotation(track, c.time)), c.yaw, 1e-3f) << "t=" << c.time;
  }
  EXPECT_FALSE(clip.FindTrack("Arm"));
  EXPECT_EQ(clip.TrackIndex("Spine"), 0);
}

TEST(AnimationClip, SlerpTakesTheShorterArcAcrossHemispheres) {
  AnimationClip clip("wrap", 1.0f);
  clip.AddRotationKey("Head", 0.0f, AboutY(0));
  // -20 degrees, written as the negated quaternion (the same rotation, other hemisphere).
  clip.AddRotationKey("Head", 1.0f, -AboutY(-20));
  // Blending the stored values without flipping one sign would take the 340 degree way round and
  // give 170 here instead of -10.
  EXPECT_NEAR(YawOf(AnimationClip::SampleRotation(*clip.FindTrack("Head"), 0.5f)), -10.0f, 1e-3f);
}

TEST(AnimationClip, SlerpKeepsConstantAngularSpeedOnWideKeys) {
  AnimationClip clip("wide", 1.0f);
  clip.AddRotationKey("Arm", 0.0f, AboutY(0));
  clip.AddRotationKey("Arm", 1.0f, AboutY(160));
  // At 160 degrees a normalised linear blend is clearly off: at t = 0.25 it gives about 34.5
  // degrees, where constant speed gives 40.
  for (float t : {0.1f, 0.25f, 0.7f})
    EXPECT_NEAR(YawOf(AnimationClip::SampleRotation(*clip.FindTrack("Arm"), t)), 160.0f * t, 1e-2f);
}

TEST(AnimationClip, SlerpSineStaysWithinTwoTenMillionthsOverAQuarterTurn) {
  double worst = 0;
  for (int i = 0; i <= 100000; ++i) {
    // The float is rounded first and both sines take that same value, so only the approximation's
    // own error is measured.
    const float x = static_cast<float>(1.5707963267948966 * i / 100000.0);
    worst = std::max(worst, std::fabs(anim::SinUpToQuarterTurn(x) - std::sin(static_cast<double>(x))));
  }
  EXPECT_LT(worst, 2.2e-7);
  // Zero has to come out exact, not just within the tolerance.
  EXPECT_EQ(anim::SinUpToQuarterTurn(0.0f), 0.0f);
}

TEST(AnimationClip, PositionKeysInterpolateLinearly) {
  AnimationClip clip("bob", 1.0f);
  clip.AddPositionKey("Hips", 0.0f, Vec3(0, 1, 0));
  clip.AddPositionKey("Hips", 1.0f, Vec3(2, 0, 0));
  const BoneTrack& track = *clip.FindTrack("Hips");
  EXPECT_FALSE(track.HasRotation());
  // A quarter of the way, x goes from 0 to 0.5 and y from 1 down to 0.75.
  const Vec3 p = AnimationClip::SamplePosition(track, 0.25f);
  EXPECT_NEAR(p.x, 0.5f, 1e-6f);
  EXPECT_NEAR(p.y, 0.75f, 1e-6f);
}

TEST(AnimationClip, CursorGivesTheSameValuesAsASearchInAnyOrder) {
  AnimationClip clip("many", 3.0f);
  // Squares modulo 170 make the yaw steps uneven, with drops such as 169 to 26, so reading the
  // wrong pair of keys shows up in the values.
  for (int i = 0; i <= 30; ++i)
    clip.AddRotationKey("Spine", 0.1f * static_cast<float>(i), AboutY(static_cast<float>(i * i % 170)));
  const BoneTrack& track = *clip.FindTrack("Spine");
  std::uint32_t cursor = 0;
  // Forward in small steps, then jumps backwards and forwards, as looping playback does.
  float t = 0;
  for (int step = 0; step < 400; ++step) {
    // The first 200 steps climb to about 2.73. After that the times jump about between -0.1 and
    // 3.1, passing both ends of the clip, so a cursor left over from an earlier time must not
    // change the result.
    t = step < 200 ? 0.0137f * static_cast<float>(step) : std::fmod(1.7f * static_cast<float>(step), 3.2f) - 0.1f;
    const Quat a = AnimationClip::SampleRotation(track, t, &cursor);
    const Quat b = AnimationClip::SampleRotation(track, t);
    ASSERT_NEAR(a.w, b.w, 1e-6f) << "t=" << t;
    ASSERT_NEAR(a.y, b.y, 1e-6f) << "t=" << t;
  }
}

TEST(AnimationClip, RefusesBadKeysAndClampsTimes) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  AnimationClip clip("bad", -4.0f);
  EXPECT_EQ(clip.Length(), 0.0f);
  AnimationClip good("good", 1.0f);
  EXPECT_FALSE(good.AddRotationKey("A", nan, AboutY(10)));
  // A zero quaternion has no length to normalise by, so it is refused like NaN.
  EXPECT_FALSE(good.AddRotationKey("A", 0.5f, Quat(0, 0, 0, 0)));
  EXPECT_FALSE(good.AddRotationKey("A", 0.5f, Quat(nan, 0, 0, 0)));
  EXPECT_FALSE(good.AddPositionKey("A", 0.5f, Vec3(nan, 0, 0)));
  // Refused keys must not leave an empty track behind for the bone.
  EXPECT_TRUE(good.Tracks().empty());

  // Time 7 lands on 1, the clip's length, so the next key collides with it and one key remains,
  // holding 40 degrees.
  EXPECT_TRUE(good.AddRotationKey("A", 7.0f, Quat(2, 0, 0, 0)));  // clamped to the length, normalised
  EXPECT_TRUE(good.AddRotationKey("A", 1.0f, AboutY(40)));  // same time: replaces
  const BoneTrack& a = *good.FindTrack("A");
  ASSERT_EQ(a.rotationKeys.size(), 1u);
  EXPECT_EQ(a.rotationKeys[0].time, 1.0f);
  EXPECT_NEAR(YawOf(a.rotationKeys[0].value), 40.0f, 1e-3f);
  // A NaN sample time reads as the first key instead of poisoning the pose.
  EXPECT_NEAR(YawOf(AnimationClip::SampleRotation(a, nan)), 40.0f, 1e-3f);
}

}  // namespace
}  // namespace engine
