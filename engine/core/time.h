#pragma once
// Game time of one engine instance, and the pure piece of the main loop: elapsed real time in,
// the number of fixed steps and the frame time out.
#include <cstdint>

namespace engine {

struct Time {
  static constexpr double kFixedStep = 0.02;
  static constexpr int kMaxFixedStepsPerFrame = 8;
  // Waits and delays due within this many seconds count as reached: sums of frame times such
  // as 1/60 are not exact in binary.
  static constexpr double kDueTolerance = 1e-6;

  double time = 0;  // game seconds since start, scaled
  double unscaledTime = 0;
  float deltaTime = 0;  // duration of the current frame, scaled (the fixed step inside fixed callbacks)
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = static_cast<float>(kFixedStep);
  double fixedTime = 0;
  float timeScale = 1;
  std::int64_t frameCount = 0;
  bool inFixedStep = false;
};

// The duration a float was written as: 0.1f gives 0.1, not 0.100000001490116. Delays given as
// floats are read this way so that they fall due in the frame their decimal value names.
double SecondsFromFloat(float seconds);

// Turns frame durations into frame time and fixed steps. A long frame runs at most
// kMaxFixedStepsPerFrame fixed steps; the rest of the backlog is dropped, not carried.
class FrameClock {
 public:
  struct Tick {
    float deltaTime;
    float unscaledDeltaTime;
    int fixedSteps;
    double scaledSeconds;  // deltaTime at full precision, for accumulating game time
    double unscaledSeconds;  // unscaledDeltaTime at full precision
  };
  // Maximum frame time the game sees (a debugger pause does not become one huge step).
  static constexpr float kMaxDeltaTime = 0.333f;

  // Negative or not-a-number durations count as 0.
  Tick Advance(double unscaledSeconds, float timeScale);

 private:
  double fixedAccumulator_ = 0;
};

}  // namespace engine
