/*
 * Turns measured frame durations into scaled time and a count of fixed steps, and reads float
 * durations as decimals.
 */
#include "engine/core/time.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/float_chars.h"

namespace engine {

double SecondsFromFloat(float seconds) {
  char buffer[32];
  const auto written = FloatToChars(buffer, buffer + sizeof buffer, seconds);  // shortest round-trip form
  double value = seconds;
  if (written.ec == std::errc()) FloatFromChars(buffer, written.ptr, value);
  return value;
}

FrameClock::Tick FrameClock::Advance(double unscaledSeconds, float timeScale) {
  const double unscaled =
      std::clamp(std::isfinite(unscaledSeconds) ? unscaledSeconds : 0.0, 0.0, static_cast<double>(kMaxDeltaTime));
  const double scale = std::isfinite(timeScale) && timeScale > 0 ? timeScale : 0.0;
  const double scaled = unscaled * scale;

  fixedAccumulator_ += scaled;
  // Every whole step due leaves the accumulator; beyond the cap they are dropped, not carried.
  const double due = std::floor((fixedAccumulator_ + Time::kDueTolerance) / Time::kFixedStep);
  // 0.333 s at scale 1 makes 16 steps due and leaves 0.013; a step counted early through the
  // tolerance would leave a negative rest, hence the max.
  fixedAccumulator_ = std::max(0.0, fixedAccumulator_ - due * Time::kFixedStep);
  // Capped before the cast, since a huge time scale gives a count no int can hold.
  const int steps = static_cast<int>(std::min(due, static_cast<double>(Time::kMaxFixedStepsPerFrame)));
  return Tick{static_cast<float>(scaled), static_cast<float>(unscaled), steps, scaled, unscaled};
}

}  // namespace engine
