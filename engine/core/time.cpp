#include "engine/core/time.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace engine {

double SecondsFromFloat(float seconds) {
  char buffer[32];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, seconds);  // shortest round-trip form
  double value = seconds;
  if (written.ec == std::errc()) std::from_chars(buffer, written.ptr, value);
  return value;
}

FrameClock::Tick FrameClock::Advance(double unscaledSeconds, float timeScale) {
  const double unscaled = std::clamp(std::isfinite(unscaledSeconds) ? unscaledSeconds : 0.0, 0.0,
                                     static_cast<double>(kMaxDeltaTime));
  const double scale = std::isfinite(timeScale) && timeScale > 0 ? timeScale : 0.0;
  const double scaled = unscaled * scale;

  fixedAccumulator_ += scaled;
  int steps = static_cast<int>(std::floor((fixedAccumulator_ + Time::kDueTolerance) / Time::kFixedStep));
  if (steps > Time::kMaxFixedStepsPerFrame) {
    // Drop the backlog of whole steps beyond the cap; keep the fraction of a step.
    steps = Time::kMaxFixedStepsPerFrame;
    fixedAccumulator_ = std::fmod(fixedAccumulator_, Time::kFixedStep);
  } else {
    fixedAccumulator_ -= steps * Time::kFixedStep;
  }
  if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
  return Tick{static_cast<float>(scaled), static_cast<float>(unscaled), steps, scaled, unscaled};
}

}  // namespace engine
