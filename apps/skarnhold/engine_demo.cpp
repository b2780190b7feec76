/*
 * Runs two engines with different seeds in turn on one thread and prints what a small behaviour
 * recorded in each. Every engine has its own driver, clock and random numbers, so the printed wake
 * times show whether the instances keep their state apart.
 */
#include "engine_demo.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/frame_driver.h"
#include "engine/core/method_table.h"

namespace skarnhold {

namespace {

// Sleeps a random while, notes when it woke, and counts the ticks of a repeating invocation.
class Pulse : public engine::Behaviour<Pulse> {
 public:
  void Start() override {
    StartRoutine(Wake(), "Wake");
    InvokeRepeating("Tick", 1.0f, 1.0f);
  }
  // The name must match the one given to InvokeRepeating in Start.
  void RegisterMethods(engine::MethodTable& t) override {
    t.Add("Tick", [this] { ++ticks; });
  }

  std::vector<double> wakeTimes;
  int ticks = 0;

 private:
  engine::Routine Wake() {
    for (;;) {
      // The wait comes from this engine's own generator, so the peer's seed decides the wake
      // times.
      co_await engine::WaitSeconds(GetEngine().GetRandom().Range(0.5f, 1.5f));
      wakeTimes.push_back(GetEngine().GetTime().time);
    }
  }
};

}  // namespace

int RunEngineDemo(const EngineDemoOptions& options, std::FILE* out) {
  // Members are destroyed in reverse order, so the driver goes before the engine it refers to.
  // Moving a Peer moves only the pointer to the engine, so that reference stays good.
  struct Peer {
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<engine::FrameDriver> driver;
    engine::Ref<Pulse> pulse;
  };
  std::vector<Peer> peers;
  for (int i = 1; i <= 2; ++i) {
    engine::EngineOptions o;
    o.seed = static_cast<std::uint64_t>(i);
    o.logPrefix = "[peer " + std::to_string(i) + "] ";
    auto e = std::make_unique<engine::Engine>(o);
    Pulse* pulse = e->CreateObject("Pulse")->AddComponent<Pulse>();
    auto driver = std::make_unique<engine::FrameDriver>(*e, options.frameSeconds);
    peers.push_back(Peer{std::move(e), std::move(driver), pulse});
  }
  // Rounds to the nearest whole frame, as the quotient may land just below it: 5 s at 1/60 s gives
  // 300, not 299. The frame time must not be zero.
  const int frames = static_cast<int>(options.seconds / options.frameSeconds + 0.5);
  for (int f = 0; f < frames; ++f)
    for (Peer& p : peers) p.driver->Tick();

  for (std::size_t i = 0; i < peers.size(); ++i) {
    const Peer& p = peers[i];
    const Pulse* pulse = p.pulse.Get();
    if (pulse == nullptr) return 1;
    std::fprintf(out, "peer %zu: frames %lld, game time %.3f s, ticks %d, routine woke at", i + 1,
                 static_cast<long long>(p.engine->GetTime().frameCount), p.engine->GetTime().time, pulse->ticks);
    for (double t : pulse->wakeTimes) std::fprintf(out, " %.3f", t);
    std::fprintf(out, "\n");
  }
  return 0;
}

}  // namespace skarnhold
