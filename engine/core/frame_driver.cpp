/*
 * Turns clock readings into engine steps. Tick is the core: it works out the pacing interval,
 * compares the clock with due_ and calls RunFrame for each frame that is due, while Run loops over
 * it and sleeps first. due_ advances by whole intervals, so a slightly late frame does not shift
 * the ones after it.
 */
#include "engine/core/frame_driver.h"

#include <algorithm>

#include "engine/core/assert.h"
#include "engine/core/engine.h"
#include "engine/core/monotonic_clock.h"

namespace engine {

FrameDriver::FrameDriver(Engine& engine, MonotonicClock& clock, FramePacing pacing)
    : engine_(engine), clock_(&clock), pacing_(pacing) {}

FrameDriver::FrameDriver(Engine& engine, FramePacing pacing) : engine_(engine), clock_(engine.GetPlatform().clock) {
  SetPacing(pacing);
}

FrameDriver::FrameDriver(Engine& engine, double virtualFrameSeconds)
    : engine_(engine), clock_(nullptr), pacing_(FramePacing::Virtual(virtualFrameSeconds)) {
  SKARNHOLD_ASSERT(virtualFrameSeconds > 0, "a virtual frame has a length");
}

void FrameDriver::SetPacing(FramePacing pacing) {
  SKARNHOLD_ASSERT(clock_ != nullptr || (pacing.fixedFrameSeconds > 0 && !pacing.paced),
                   "a driver without a clock runs virtual frames only");
  // Without a clock, paced must be false: IntervalSeconds then returns 0, and SecondsUntilDue
  // returns before it reaches clock_.
  if (clock_ == nullptr) pacing.paced = false;
  pacing_ = pacing;
}

bool FrameDriver::Stopped() const { return stopped_ || engine_.QuitRequested(); }

double FrameDriver::IntervalSeconds() const {
  if (!pacing_.paced) return 0;
  if (pacing_.fixedFrameSeconds > 0) return pacing_.fixedFrameSeconds;
  const int fps = engine_.GetDisplay().TargetFrameRate();
  return fps > 0 ? 1.0 / fps : 0;
}

void FrameDriver::RunFrame(double now) {
  const bool fixed = pacing_.fixedFrameSeconds > 0;
  // The first measured frame has no predecessor, so its length is 0.
  const double seconds = fixed ? pacing_.fixedFrameSeconds : (started_ ? now - lastFrame_ : 0);
  started_ = true;
  lastFrame_ = now;
  if (beforeFrame_) beforeFrame_();
  engine_.Step(seconds);
  ++framesRun_;
  if (afterFrame_) afterFrame_();
}

int FrameDriver::Tick() {
  if (Stopped()) return 0;
  const bool fixed = pacing_.fixedFrameSeconds > 0;
  const double interval = IntervalSeconds();
  // The virtual clock never reads the real one.
  const double now = (fixed && interval == 0) || clock_ == nullptr ? 0 : clock_->Now();
  if (interval == 0) {
    RunFrame(now);
    return 1;
  }
  // The first paced frame is due at once; a lag above the limit drops the backlog.
  if (!started_ || now - due_ > kMaxLagSeconds) due_ = now;
  // A measured frame covers all the time since the last one, so one is enough.
  const int limit = fixed ? kMaxFramesPerTick : 1;
  int ran = 0;
  // With fixed frames of 0.02 s and now 0.05 s past due_, frames run at lags of 0.05, 0.03 and
  // 0.01, so 3 in all, leaving the tolerance aside. Frames beyond the limit stay due for the next
  // Tick.
  while (ran < limit && !Stopped() && now + Time::kDueTolerance >= due_) {
    RunFrame(now);
    due_ += interval;
    ++ran;
  }
  return ran;
}

double FrameDriver::SecondsUntilDue() const {
  if (!started_ || IntervalSeconds() == 0) return 0;
  return std::max(0.0, due_ - clock_->Now());
}

void FrameDriver::Run(const std::function<bool()>& keepRunning) {
  while (!Stopped() && keepRunning()) {
    if (const double wait = SecondsUntilDue(); wait > 0) clock_->Sleep(wait);
    Tick();
  }
}

}  // namespace engine
