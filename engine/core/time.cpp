#include "engine/core/time.h"

#include <algorithm>
#include <cmath>

namespace engine {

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
