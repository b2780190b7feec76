/*
 * Turns run time into an hour, and an hour into the whole look of the sky, keeping no state
 * between calls. EvaluateSky finds the sun's direction first, because its height in degrees drives
 * the blends that follow.
 */
#include "game/ambience/sky_model.h"

#include <cmath>

#include "engine/math/mathf.h"

namespace game {
namespace {

float SmoothStep(float edge0, float edge1, float x) {
  const float t = engine::math::Clamp01((x - edge0) / (edge1 - edge0));
  return t * t * (3 - 2 * t);
}

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

float HourOfDay(double seconds, float startHour, float dayLength) {
  double hour = Finite(startHour, 12);
  if (std::isfinite(dayLength) && dayLength > 0 && std::isfinite(seconds)) hour += seconds / dayLength * 24.0;
  hour = std::fmod(hour, 24.0);
  if (hour < 0) hour += 24;
  // A tiny negative hour plus 24 can round to exactly 24, which is midnight.
  return hour >= 24 ? 0 : float(hour);
}

SkyState EvaluateSky(float hour, const SunPath& path, const DayLook& day, const NightLook& night) {
  using engine::math::Lerp;
  SkyState s;
  s.hour = HourOfDay(0, hour, 0);
  // 6:00 gives angle 0, 12:00 a quarter turn and 18:00 a half turn; at noon the height equals the
  // tilt.
  const float angle = (s.hour - 6) / 24 * 2 * engine::math::kPi;
  const float tilt = engine::math::Clamp(Finite(path.maxElevation, 60), 0.0f, 90.0f) * engine::math::kDeg2Rad;
  const float azimuth = Finite(path.azimuth, 0) * engine::math::kDeg2Rad;
  // Towards the sun, before turning the path by its azimuth: east at dawn, up-and-forward at noon.
  const engine::Vec3 local(std::cos(angle), std::sin(angle) * std::sin(tilt), std::sin(angle) * std::cos(tilt));
  const engine::Vec3 toSun(local.x * std::cos(azimuth) - local.z * std::sin(azimuth), local.y,
                           local.x * std::sin(azimuth) + local.z * std::cos(azimuth));
  s.sunDirection = -toSun;
  s.moonDirection = toSun;
  // Rounding can push y just past 1, where asin gives NaN.
  s.sunElevation = std::asin(engine::math::Clamp(toSun.y, -1.0f, 1.0f)) * engine::math::kRad2Deg;
  const float e = s.sunElevation;

  s.sunColor = Lerp(kLowSun, day.sun, SmoothStep(0, 20, e));
  // At 3 degrees the step is halfway, so the sun has half its intensity.
  s.sunIntensity = day.sunIntensity * SmoothStep(-2, 8, e);
  s.moonColor = night.moon;
  // The moon fades out between -8 and 2 degrees, overlapping the sun's fade in from -2.
  s.moonIntensity = night.moonIntensity * (1 - SmoothStep(-8, 2, e));
  const float light = SmoothStep(-10, 10, e);
  // Full at the horizon and gone 8 degrees either side: at 4 degrees glow is 0.5, moving the sky
  // 0.3 of the way to twilight.
  const float glow = 1 - engine::math::Clamp01(std::abs(e) / 8);
  s.ambient = Lerp(night.ambient, day.ambient, light);
  s.sky = Lerp(Lerp(night.sky, day.sky, light), kTwilightSky, 0.6f * glow);
  s.fog = Lerp(Lerp(night.fog, day.fog, light), kTwilightSky, 0.4f * glow);
  return s;
}

}  // namespace game
