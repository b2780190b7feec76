// The frame driver: the virtual clock, due frames on a clock it is given or the platform's, pacing and
// stopping.
#include "engine/core/frame_driver.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/monotonic_clock.h"

namespace {

using engine::FrameDriver;
using engine::FramePacing;

// A clock the test moves by hand; sleeping moves it too, so nothing ever waits.
class ManualClock final : public engine::MonotonicClock {
 public:
  double Now() const override {
    ++reads;
    return now;
  }
  void Sleep(double seconds) override {
    sleeps.push_back(seconds);
    now += seconds;
  }
  double now = 100;  // not 0: the driver must not assume the clock starts there
  mutable int reads = 0;
  std::vector<double> sleeps;
};

TEST(FrameDriver, VirtualClockRunsOneExactFramePerTickWithoutReadingTheClock) {
  engine::Engine e({.echoLog = false});
  ManualClock clock;
  FrameDriver driver(e, clock, FramePacing::Virtual(0.05));
  std::vector<float> deltas;
  driver.SetAfterFrame([&] { deltas.push_back(e.GetTime().unscaledDeltaTime); });
  for (int i = 0; i < 7; ++i) EXPECT_EQ(driver.Tick(), 1);
  EXPECT_EQ(e.GetTime().frameCount, 7);
  EXPECT_EQ(driver.FramesRun(), 7);
  EXPECT_NEAR(e.GetTime().unscaledTime, 0.35, 1e-12);
  EXPECT_EQ(deltas, std::vector<float>(7, 0.05f));
  EXPECT_EQ(clock.reads, 0);
  EXPECT_EQ(driver.SecondsUntilDue(), 0);
}

TEST(FrameDriver, TickRunsOnlyTheFixedFramesDueOnTheClock) {
  engine::Engine e({.echoLog = false});
  ManualClock clock;
  FrameDriver driver(e, clock, FramePacing::FixedRealTime(0.05));
  struct Case {
    double at;  // clock time, from the start
    int frames;  // frames this Tick runs
    double untilDue;  // afterwards
  };
  const Case cases[] = {
      {0.0, 1, 0.05},  // the first frame is due at once
      {0.03, 0, 0.02},   {0.0499999999, 1, 0.05},  // due, within the tolerance
      {0.17, 2, 0.03},  // a late tick catches up with the frames due at 0.1 and 0.15
      {0.199, 0, 0.001}, {0.42, 4, 0},  // at most four frames per tick: the one due at 0.4 waits
      {0.43, 1, 0.02},   {0.8, 1, 0.05},  // beyond the allowed lag it starts again from now
  };
  for (const Case& c : cases) {
    clock.now = 100 + c.at;
    EXPECT_EQ(driver.Tick(), c.frames) << "at " << c.at;
    EXPECT_NEAR(driver.SecondsUntilDue(), c.untilDue, 1e-6) << "at " << c.at;
  }
  EXPECT_EQ(e.GetTime().frameCount, 10);
  EXPECT_NEAR(e.GetTime().unscaledTime, 0.5, 1e-9);  // fixed frames: game time ignores the lag
  EXPECT_TRUE(clock.sleeps.empty());
}

TEST(FrameDriver, RunPacesMeasuredFramesAtTheTargetFrameRateOnThePlatformsClock) {
  ManualClock clock;
  engine::Engine e({.platform = {.clock = &clock}, .echoLog = false});
  e.GetDisplay().SetTargetFrameRate(50);
  FrameDriver driver(e, FramePacing::RealTime());
  std::vector<double> frameTimes;
  driver.SetAfterFrame([&] { frameTimes.push_back(e.GetTime().unscaledDeltaTime); });
  driver.Run([&] { return driver.FramesRun() < 5; });
  ASSERT_EQ(frameTimes.size(), 5u);
  EXPECT_EQ(frameTimes[0], 0);  // nothing measured before the first frame
  for (std::size_t i = 1; i < frameTimes.size(); ++i) EXPECT_NEAR(frameTimes[i], 0.02, 1e-6) << i;
  EXPECT_NEAR(clock.now, 100.08, 1e-9);  // four sleeps, none after the last frame
  ASSERT_EQ(clock.sleeps.size(), 4u);
  for (double s : clock.sleeps) EXPECT_NEAR(s, 0.02, 1e-9);
}

TEST(FrameDriver, UnlimitedFrameRateRunsAMeasuredFrameEveryTick) {
  engine::Engine e({.echoLog = false});
  e.GetDisplay().SetTargetFrameRate(-1);
  ManualClock clock;
  FrameDriver driver(e, clock, FramePacing::RealTime());
  const double steps[] = {0, 0.004, 0.03, 0.001};
  for (double s : steps) {
    clock.now += s;
    EXPECT_EQ(driver.Tick(), 1);
    EXPECT_NEAR(e.GetTime().unscaledDeltaTime, s, 1e-6);
  }
  EXPECT_NEAR(e.GetTime().unscaledTime, 0.035, 1e-9);
}

TEST(FrameDriver, StopsWhenAskedOrWhenTheEngineQuits) {
  engine::Engine e({.echoLog = false});
  ManualClock clock;
  FrameDriver driver(e, clock, FramePacing::FixedRealTime(0.02));
  driver.SetAfterFrame([&] {
    if (e.GetTime().frameCount == 3) e.Quit();
  });
  driver.Run([] { return true; });
  EXPECT_EQ(e.GetTime().frameCount, 3);
  EXPECT_TRUE(driver.Stopped());
  clock.now += 1;
  EXPECT_EQ(driver.Tick(), 0);

  engine::Engine other({.echoLog = false});
  FrameDriver stopped(other, clock, FramePacing::Virtual(0.02));
  stopped.SetAfterFrame([&] { stopped.Stop(); });
  EXPECT_EQ(stopped.Tick(), 1);
  EXPECT_EQ(stopped.Tick(), 0);
  stopped.Run([] { return true; });  // returns at once
  EXPECT_EQ(other.GetTime().frameCount, 1);
}

}  // namespace
