// The light of the day at chosen hours: where the sun stands, and the colours that follow it.
#include "game/ambience/sky_model.h"

#include <gtest/gtest.h>

namespace game {
namespace {

void ExpectColor(const engine::Color& actual, const engine::Color& expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.r, expected.r, tolerance);
  EXPECT_NEAR(actual.g, expected.g, tolerance);
  EXPECT_NEAR(actual.b, expected.b, tolerance);
}

TEST(SkyModel, HoursFollowTheDayLengthAndWrap) {
  EXPECT_FLOAT_EQ(HourOfDay(0, 10, 1200), 10);
  EXPECT_FLOAT_EQ(HourOfDay(100, 10, 1200), 12);  // 1200 s a day: 50 s an hour
  EXPECT_FLOAT_EQ(HourOfDay(1200 * 3 + 50 * 15, 10, 1200), 1);
  EXPECT_FLOAT_EQ(HourOfDay(-50, 0, 1200), 23);
  EXPECT_FLOAT_EQ(HourOfDay(500, 7, 0), 7);  // a day of no length stands still
  EXPECT_FLOAT_EQ(HourOfDay(std::nan(""), 7, 1200), 7);
}

TEST(SkyModel, TheSunRisesAtSixStandsHighestAtNoonAndSetsAtSix) {
  const SunPath path{.azimuth = 0, .maxElevation = 60};
  const DayLook day;
  const NightLook night;
  struct Case {
    float hour, elevation;
  };
  for (const Case c : {Case{6, 0}, Case{9, 37.76f}, Case{12, 60}, Case{18, 0}, Case{0, -60}}) {
    const SkyState s = EvaluateSky(c.hour, path, day, night);
    EXPECT_NEAR(s.sunElevation, c.elevation, 0.05f) << c.hour;
  }
  // At dawn the sun stands in the east (+x with no azimuth): its light travels west.
  EXPECT_NEAR(EvaluateSky(6, path, day, night).sunDirection.x, -1, 1e-4f);
  // Turned by the azimuth: dawn's sun stands at +z after a quarter turn.
  EXPECT_NEAR(EvaluateSky(6, SunPath{.azimuth = 90, .maxElevation = 60}, day, night).sunDirection.z, -1, 1e-4f);
}

TEST(SkyModel, ColoursFollowTheSunsHeight) {
  const SunPath path;
  DayLook day;
  day.sun = {1, 1, 0.9f, 1};
  day.sunIntensity = 1.2f;
  const NightLook night;
  const SkyState noon = EvaluateSky(12, path, day, night);
  ExpectColor(noon.sunColor, day.sun);
  EXPECT_FLOAT_EQ(noon.sunIntensity, 1.2f);
  ExpectColor(noon.ambient, day.ambient);
  ExpectColor(noon.sky, day.sky);
  EXPECT_FLOAT_EQ(noon.moonIntensity, 0);

  const SkyState sunset = EvaluateSky(18, path, day, night);  // on the horizon: red sun, glowing sky
  ExpectColor(sunset.sunColor, kLowSun);
  EXPECT_GT(sunset.sunIntensity, 0);
  EXPECT_LT(sunset.sunIntensity, day.sunIntensity);
  EXPECT_GT(sunset.sky.r, sunset.sky.b);

  const SkyState midnight = EvaluateSky(0, path, day, night);
  EXPECT_FLOAT_EQ(midnight.sunIntensity, 0);
  EXPECT_FLOAT_EQ(midnight.moonIntensity, night.moonIntensity);
  ExpectColor(midnight.ambient, night.ambient);
  ExpectColor(midnight.sky, night.sky);
  ExpectColor(midnight.fog, night.fog);
}

}  // namespace
}  // namespace game
