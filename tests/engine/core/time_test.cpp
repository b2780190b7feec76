// The frame clock and the engine's game time.
#include <gtest/gtest.h>

#include "engine/core/engine.h"

namespace {

using engine::FrameClock;

TEST(FrameClock, TurnsFrameTimeIntoFixedSteps) {
  struct Case {
    double seconds;
    float scale;
    int steps;
    float delta;
  };
  // Run in sequence on one clock: the fraction of a step carries over to the next frame.
  const Case cases[] = {
      {0.01, 1, 0, 0.01f},  // half a step
      {0.01, 1, 1, 0.01f},  // completes it
      {0.05, 1, 2, 0.05f},  // two and a half
      {0.01, 1, 1, 0.01f},  // the half plus this half
      {0.04, 0.5f, 1, 0.02f},  // scaled time drives the fixed steps
      {0.02, 0, 0, 0},  // paused
      {-1, 1, 0, 0},  // nonsense counts as nothing
      {0.3, 1, 8, 0.3f},  // fifteen steps due: capped at eight, the rest dropped
      {0.02, 1, 1, 0.02f},  // no backlog left
      {5.0, 1, 8, FrameClock::kMaxDeltaTime},  // a stall is clamped
  };
  FrameClock clock;
  int i = 0;
  for (const Case& c : cases) {
    const FrameClock::Tick t = clock.Advance(c.seconds, c.scale);
    EXPECT_EQ(t.fixedSteps, c.steps) << "case " << i;
    EXPECT_FLOAT_EQ(t.deltaTime, c.delta) << "case " << i;
    ++i;
  }
}

TEST(FrameClock, SixtyFramesASecondGiveFiftyStepsASecond) {
  FrameClock clock;
  int steps = 0;
  for (int f = 0; f < 600; ++f) steps += clock.Advance(1.0 / 60, 1).fixedSteps;
  EXPECT_EQ(steps, 500);
}

class FixedWatcher : public engine::Behaviour<FixedWatcher> {
 public:
  void FixedUpdate() override { deltas.push_back(GetEngine().GetTime().deltaTime); }
  void Update() override { deltas.push_back(GetEngine().GetTime().deltaTime); }
  std::vector<float> deltas;
};

TEST(GameTime, AdvancesWithScaleAndCountsFrames) {
  engine::Engine e({.echoLog = false});
  FixedWatcher* w = e.CreateObject("w")->AddComponent<FixedWatcher>();
  e.Advance(2, 0.025);
  EXPECT_EQ(e.GetTime().frameCount, 2);
  EXPECT_DOUBLE_EQ(e.GetTime().time, 0.05);
  // Frame 1: 0.025 s, one fixed step (Start precedes it only from the next frame on).
  // Frame 2: one fixed step of 0.02 s, then the frame's own 0.025 s.
  EXPECT_EQ(w->deltas, (std::vector<float>{0.025f, 0.02f, 0.025f}));
  e.SetTimeScale(2);
  e.Step(0.025);
  EXPECT_DOUBLE_EQ(e.GetTime().time, 0.1);
  EXPECT_DOUBLE_EQ(e.GetTime().unscaledTime, 0.075);
  EXPECT_FLOAT_EQ(e.GetTime().unscaledDeltaTime, 0.025f);
  e.SetTimeScale(-3);
  EXPECT_EQ(e.GetTime().timeScale, 0);
  e.AdvanceSeconds(1, 0.1);
  EXPECT_EQ(e.GetTime().frameCount, 13);
  EXPECT_DOUBLE_EQ(e.GetTime().time, 0.1);
}

}  // namespace
