/*
 * Pins down the arithmetic behind the view with plain numbers, without an engine or a scene:
 * limiting an angle, choosing a sensitivity, the recoil ramp, the orbit around a target and the
 * turn rate. The tests call the functions directly, some over a table of inputs and expected
 * results. The recoil ramp works on a step that the caller hands back in on each call.
 */
#include "game/player/look_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/math/mathf.h"

namespace game::look {
namespace {

TEST(LookRules, ClampAngleWrapsOnceThenClamps) {
  // -370 gains one full turn and becomes -10; 100 needs no wrap and is cut to the limit of 60.
  struct Case {
    float angle, min, max, result;
  } cases[] = {{-370, -360, 360, -10}, {370, -360, 360, 10}, {359, -360, 360, 359},
               {30, -60, 60, 30},      {100, -60, 60, 60},   {-61, -60, 60, -60}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(ClampAngle(c.angle, c.min, c.max), c.result) << c.angle;
}

TEST(LookRules, AStoredSensitivityOutsideTheSliderIsBroughtIntoIt) {
  // Infinity falls back to the default like NaN, whereas the finite 50 is cut to the maximum.
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float stored, used;
  } cases[] = {{1.5f, 1.5f},
               {3, 3},
               {0, kMinSensitivity},
               {-4, kMinSensitivity},
               {50, kMaxSensitivity},
               {std::numeric_limits<float>::quiet_NaN(), kDefaultSensitivity},
               {inf, kDefaultSensitivity}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(UsableSensitivity(c.stored), c.used) << c.stored;
}

TEST(LookRules, ZoomingInSlowsTheLookInProportion) {
  EXPECT_FLOAT_EQ(ZoomedSensitivity(1.5f, 30, 60), 0.75f);
  EXPECT_FLOAT_EQ(ZoomedSensitivity(1.5f, 60, 60), 1.5f);
  EXPECT_FLOAT_EQ(ZoomedSensitivity(1.5f, 60, 0), 1.5f);  // no usable ratio: no zoom
  EXPECT_FLOAT_EQ(ZoomedSensitivity(1.5f, -10, 60), 1.5f);
}

TEST(LookRules, TheRecoilRampLiftsAboutAThirdOfADegreeInFourFramesAt60) {
  float step = 0, lifted = 0;
  int frames = 0;
  // RecoilStep updates step in place, so it must keep its value between calls; the call that
  // returns false ends the ramp and adds nothing to lifted.
  while (RecoilStep(step, 0.15f, 1.0f / 60)) {
    lifted += step;
    ++frames;
    ASSERT_LT(frames, 100);
  }
  EXPECT_EQ(frames, 4);
  EXPECT_NEAR(lifted, 0.29f, 0.01f);
  EXPECT_GE(step, 0.1f);
}

TEST(LookRules, TheOrbitSitsBehindAndAboveTheTargetLookingDownAtIt) {
  const engine::Quat q = OrbitRotation(kOrbitPitch, 90);
  const engine::Vec3 target(10, 1, -4);
  const engine::Vec3 at = OrbitPosition(target, q, 5);
  EXPECT_NEAR(glm::length(at - target), 5, 1e-4f);
  EXPECT_NEAR(at.y - target.y, 5 * std::sin(kOrbitPitch * engine::math::kDeg2Rad), 1e-4f);
  EXPECT_LT(at.x, target.x);  // behind a target faced towards +x
  const engine::Vec3 view = q * engine::Vec3(0, 0, 1);
  EXPECT_NEAR(glm::dot(view, glm::normalize(target - at)), 1, 1e-5f);
}

TEST(LookRules, TurnRateIsMeasuredTheShortWayRoundAndNeedsElapsedTime) {
  // From 359.5 to 0.5 is one degree the short way, and 1 / 0.0173 s gives 57.8 degrees per second.
  ASSERT_TRUE(TurnRate(359.5f, 0.5f, 0.0173f).has_value());
  EXPECT_NEAR(*TurnRate(359.5f, 0.5f, 0.0173f), 57.8f, 0.05f);
  EXPECT_NEAR(*TurnRate(0.5f, 359.5f, 0.0173f), -57.8f, 0.05f);
  EXPECT_NEAR(*TurnRate(-359.5f, 0.5f, 0.02f), 0, 1e-3f);  // the wrap of ClampAngle is no turn
  EXPECT_NEAR(*TurnRate(10, 40, 0.5f), 60, 1e-3f);
  EXPECT_FALSE(TurnRate(10, 40, 0).has_value());
  EXPECT_FALSE(TurnRate(10, 40, -0.1f).has_value());
}

}  // namespace
}  // namespace game::look
