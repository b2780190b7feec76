#pragma once
// A monotonic clock in seconds, supplied by the platform. The frame driver reads it to pace
// frames; a test gives it a clock of its own so that pacing is exact and never sleeps.
namespace engine {

class MonotonicClock {
 public:
  virtual ~MonotonicClock() = default;
  // Seconds since some fixed point; never goes backwards.
  virtual double Now() const = 0;
  // Blocks for about `seconds` (a browser platform, which cannot block, never needs it: it
  // only calls FrameDriver::Tick).
  virtual void Sleep(double seconds) = 0;
};

// std::chrono::steady_clock and std::this_thread::sleep_for.
class SteadyClock final : public MonotonicClock {
 public:
  double Now() const override;
  void Sleep(double seconds) override;
};

}  // namespace engine
