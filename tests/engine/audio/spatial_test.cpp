#include "engine/audio/spatial.h"

#include <gtest/gtest.h>

namespace engine::audio {
namespace {

TEST(Spatial, DistanceRolloffBetweenMinAndMax) {
  struct Case {
    float distance;
    float expected;
  };
  // min 1, max 500: full inside the minimum, min/d up to the maximum, then held.
  for (const Case c :
       {Case{0, 1}, Case{0.5f, 1}, Case{1, 1}, Case{2, 0.5f}, Case{10, 0.1f}, Case{500, 0.002f}, Case{2000, 0.002f}}) {
    EXPECT_NEAR(DistanceAttenuation(c.distance, 1, 500), c.expected, 1e-6f) << "d=" << c.distance;
  }
  // A maximum below the minimum behaves as equal to it; zero distances do not divide by zero.
  EXPECT_NEAR(DistanceAttenuation(30, 5, 2), 1.0f, 1e-6f);
  EXPECT_TRUE(std::isfinite(DistanceAttenuation(3, 0, 0)));
}

TEST(Spatial, BlendMixesPlainAndPositionalAndPansToTheSide) {
  SpatialInput in;
  in.volume = 0.8f;
  in.minDistance = 1;
  in.maxDistance = 100;
  in.sourcePosition = Vec3(10, 0, 0);  // ten units to the listener's right

  in.spatialBlend = 0;
  SpatialGain plain = ComputeSpatialGain(in);
  EXPECT_FLOAT_EQ(plain.gain, 0.8f);
  EXPECT_FLOAT_EQ(plain.left, 0.8f);
  EXPECT_FLOAT_EQ(plain.right, 0.8f);

  in.spatialBlend = 1;
  SpatialGain full = ComputeSpatialGain(in);
  EXPECT_NEAR(full.gain, 0.08f, 1e-6f);
  EXPECT_NEAR(full.pan, 1.0f, 1e-6f);
  EXPECT_NEAR(full.left, 0.0f, 1e-6f);
  EXPECT_NEAR(full.right, 0.08f, 1e-6f);

  in.spatialBlend = 0.5f;
  SpatialGain half = ComputeSpatialGain(in);
  EXPECT_NEAR(half.gain, 0.8f * (0.5f + 0.5f * 0.1f), 1e-6f);
  EXPECT_NEAR(half.pan, 0.5f, 1e-6f);

  // The listener turned around: the same source is now on its left.
  in.spatialBlend = 1;
  in.listenerRight = Vec3(-1, 0, 0);
  EXPECT_NEAR(ComputeSpatialGain(in).pan, -1.0f, 1e-6f);
  // Straight ahead sits in the middle.
  in.sourcePosition = Vec3(0, 0, 5);
  EXPECT_NEAR(ComputeSpatialGain(in).pan, 0.0f, 1e-6f);
}

TEST(Spatial, DopplerRaisesApproachingAndLowersRecedingSounds) {
  const Vec3 source(0, 0, 0);
  const Vec3 listener(0, 0, 50);
  const Vec3 still(0, 0, 0);
  const float c = kSpeedOfSound;
  struct Case {
    const char* what;
    Vec3 sourceVelocity;
    Vec3 listenerVelocity;
    float level;
    float expected;
  };
  const Case cases[] = {
      {"source approaching", Vec3(0, 0, 34.3f), still, 1, c / (c - 34.3f)},
      {"source receding", Vec3(0, 0, -34.3f), still, 1, c / (c + 34.3f)},
      {"listener approaching", still, Vec3(0, 0, -34.3f), 1, (c + 34.3f) / c},
      {"half the level", Vec3(0, 0, 34.3f), still, 0.5f, c / (c - 17.15f)},
      {"no level", Vec3(0, 0, 34.3f), still, 0, 1},
      {"passing sideways", Vec3(20, 0, 0), still, 1, 1},
      {"faster than sound", Vec3(0, 0, 400), still, 1, 2},
      {"a teleport away", Vec3(0, 0, -50000), still, 1, 0.5f},
  };
  for (const Case& k : cases)
    EXPECT_NEAR(DopplerFactor(source, k.sourceVelocity, listener, k.listenerVelocity, k.level), k.expected, 1e-4f)
        << k.what;
  EXPECT_EQ(DopplerFactor(source, Vec3(0, 0, 30), source, still, 1), 1.0f);  // no direction at distance 0
}

}  // namespace
}  // namespace engine::audio
