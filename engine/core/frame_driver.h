#pragma once
// The one main loop: decides when a frame is due and how long it is, and runs it with
// Engine::Step. Every front-end starts frames through it: the headless client, the desktop
// client (Run, which sleeps between frames), a browser (Tick from its animation callback, which
// never blocks), and the test rigs and the bench (the virtual clock).
//
// Frame time: measured (the clock time since the previous frame) or fixed (every frame the same,
// whatever the clock says). Pacing: paced frames fall due at a steady interval of the clock
// (a fixed frame's own length, or the display's target frame rate for measured frames, unpaced
// when that rate is not positive); unpaced frames run one per Tick.
#include <cstdint>
#include <functional>

namespace engine {

class Engine;
class MonotonicClock;

struct FramePacing {
  double fixedFrameSeconds = 0;  // > 0: every frame is this long; otherwise frames are measured
  bool paced = true;

  // Frames as long as the clock says, at the display's target frame rate.
  static FramePacing RealTime() { return {}; }
  // The virtual clock: every frame `seconds` long, as fast as they can run.
  static FramePacing Virtual(double seconds) { return {seconds, false}; }
  // Every frame `seconds` long, one per `seconds` of the clock (a headless peer in real time).
  static FramePacing FixedRealTime(double seconds) { return {seconds, true}; }
};

class FrameDriver {
 public:
  // A paced driver that has fallen this far behind starts again from now instead of racing.
  static constexpr double kMaxLagSeconds = 0.25;
  // Frames one Tick may run to catch up with fixed paced frames.
  static constexpr int kMaxFramesPerTick = 4;

  // `clock` is read only for measured or paced frames; it must outlive the driver.
  FrameDriver(Engine& engine, MonotonicClock& clock, FramePacing pacing);
  // On the clock of the engine's platform (without one, virtual frames only).
  FrameDriver(Engine& engine, FramePacing pacing);
  // On the virtual clock only (test rigs, the bench): no real clock is ever read.
  FrameDriver(Engine& engine, double virtualFrameSeconds);

  // Called around every frame the driver runs (stepping an embedded relay, a script, limits).
  void SetBeforeFrame(std::function<void()> beforeFrame) { beforeFrame_ = std::move(beforeFrame); }
  void SetAfterFrame(std::function<void()> afterFrame) { afterFrame_ = std::move(afterFrame); }
  // Takes effect from the next frame (a test rig changing its frame time, an unpaced run). A
  // driver made without a clock takes only virtual pacing.
  void SetPacing(FramePacing pacing);

  // Runs the frames due now, if any, and returns how many ran. Never blocks.
  int Tick();
  // Ticks until `keepRunning` returns false, Stop is called or the engine asks to quit,
  // sleeping on the clock while no frame is due.
  void Run(const std::function<bool()>& keepRunning);
  // Seconds of the clock until the next frame falls due (0: one is due now).
  double SecondsUntilDue() const;

  // Ends Run, and makes Tick run nothing, from now on (the engine's Quit does the same).
  void Stop() { stopped_ = true; }
  bool Stopped() const;
  std::int64_t FramesRun() const { return framesRun_; }

 private:
  double IntervalSeconds() const;  // 0: unpaced
  void RunFrame(double now);

  Engine& engine_;
  MonotonicClock* clock_;  // null: virtual frames only
  FramePacing pacing_;
  std::function<void()> beforeFrame_;
  std::function<void()> afterFrame_;
  bool started_ = false;
  double lastFrame_ = 0;  // clock time of the previous frame
  double due_ = 0;  // clock time the next paced frame falls due
  std::int64_t framesRun_ = 0;
  bool stopped_ = false;
};

}  // namespace engine
