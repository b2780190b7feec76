// Figures of the engine core: the cost of one frame with many per-frame callbacks or routines.
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/frame_driver.h"
#include "report.h"

namespace {

constexpr double kFrame = 1.0 / 60;

class Ticker : public engine::Behaviour<Ticker> {
 public:
  void Update() override { sum += GetEngine().GetTime().deltaTime; }
  float sum = 0;
};

// Waits random stretches of 0.5 to 2 seconds, so that a few of the thousand wake in each frame.
class Sleeper : public engine::Behaviour<Sleeper> {
 public:
  explicit Sleeper(bool wakes) : wakes_(wakes) {}
  void Start() override { StartRoutine(Loop()); }
  int laps = 0;

 private:
  engine::Routine Loop() {
    for (;;) {
      const double wait = wakes_ ? GetEngine().GetRandom().Range(0.5f, 2.0f) : 1e9;
      co_await engine::WaitSeconds(wait);
      ++laps;
    }
  }
  bool wakes_;
};

double MicrosecondsPerFrame(engine::Engine& e) {
  engine::FrameDriver driver(e, kFrame);
  for (int i = 0; i < 120; ++i) driver.Tick();  // past the starts, and into a steady state
  return bench::Report::MedianSeconds(15, 50, [&] { driver.Tick(); }) * 1e6;
}

}  // namespace

void Figures_core(bench::Report& report) {
  {
    engine::Engine e({.echoLog = false});
    for (int i = 0; i < 10000; ++i) e.CreateObject("ticker")->AddComponent<Ticker>();
    report.Print("frame_10000_updates", MicrosecondsPerFrame(e), "us");
  }
  {
    engine::Engine e({.echoLog = false});
    for (int i = 0; i < 1000; ++i) e.CreateObject("sleeper")->AddComponent<Sleeper>(true);
    report.Print("frame_1000_routines", MicrosecondsPerFrame(e), "us");
  }
  {
    engine::Engine e({.echoLog = false});
    for (int i = 0; i < 1000; ++i) e.CreateObject("sleeper")->AddComponent<Sleeper>(false);
    report.Print("frame_1000_routines_none_due", MicrosecondsPerFrame(e), "us");
  }
}
