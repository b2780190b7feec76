// Modules: created by Emplace, required by Get, probed by Find; their frame hooks run in the
// order of their declared stages, whatever order they were created in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace {

using engine::Engine;
using engine::ModuleStage;

// Writes "<name>.<hook>" for every hook into a shared list.
class Recording : public engine::Module {
 public:
  // Keeps a reference to the list, so the list must outlive the module; the test declares it
  // before the engine for that reason.
  Recording(std::vector<std::string>& calls, std::string name) : calls_(calls), name_(std::move(name)) {}
  void OnFrameBegin() override { Add("begin"); }
  void OnFixedStep() override { Add("fixed"); }
  void OnLateUpdate() override { Add("late"); }
  void OnFrameEnd() override { Add("end"); }
  void OnSceneLoaded(int) override { Add("scene"); }

 private:
  void Add(const char* hook) { calls_.push_back(name_ + "." + hook); }
  std::vector<std::string>& calls_;
  std::string name_;
};

// These are separate types rather than one Recording under several names, because an engine
// accepts a module type only once.
struct NetworkLike : Recording {
  // The stage belongs to the type, so it can be read without an instance.
  static constexpr ModuleStage kStage = ModuleStage::Network;
  using Recording::Recording;
};
struct CanvasLike : Recording {
  static constexpr ModuleStage kStage = ModuleStage::Canvas;
  using Recording::Recording;
};
struct AudioLike : Recording {
  static constexpr ModuleStage kStage = ModuleStage::Audio;
  using Recording::Recording;
};
struct GameData : Recording {  // declares no stage: the game's
  using Recording::Recording;
};
// A second type without a stage, so that the order within one stage can be tested.
struct MoreGameData : Recording {
  using Recording::Recording;
};

// Takes the engine first, as most modules do.
struct NeedsEngine : engine::Module {
  NeedsEngine(Engine& e, int v) : engine(e), value(v) {}
  Engine& engine;
  int value;
};

TEST(Modules, EmplaceCreatesGetRequiresAndFindProbes) {
  Engine a({.echoLog = false});
  Engine b({.echoLog = false});
  EXPECT_EQ(a.Find<NeedsEngine>(), nullptr);
  // Emplace puts the engine in front of the arguments it is given, so 7 arrives as v.
  NeedsEngine& made = a.Emplace<NeedsEngine>(7);
  EXPECT_EQ(&made.engine, &a);
  EXPECT_EQ(made.value, 7);
  EXPECT_EQ(&a.Get<NeedsEngine>(), &made);
  EXPECT_EQ(a.Find<NeedsEngine>(), &made);
  EXPECT_EQ(b.Find<NeedsEngine>(), nullptr);  // one engine's modules are its own
}

TEST(Modules, HooksRunByDeclaredStageThenCreationWhateverTheCreationOrder) {
  for (bool networkFirst : {true, false}) {
    std::vector<std::string> calls;
    Engine e({.echoLog = false});
    // The scene builds nothing; it exists so that loading it triggers OnSceneLoaded.
    e.Scenes().Add({"Map", [](Engine&) {}});
    // data2 is created before data1, which shows that ties within a stage go by creation and not
    // by name.
    e.Emplace<MoreGameData>(calls, "data2");
    if (networkFirst) e.Emplace<NetworkLike>(calls, "net");
    e.Emplace<AudioLike>(calls, "audio");
    e.Emplace<GameData>(calls, "data1");
    e.Emplace<CanvasLike>(calls, "canvas");
    if (!networkFirst) e.Emplace<NetworkLike>(calls, "net");
    // The load takes effect inside the next step: the scene entries come between the late and the
    // end hooks, not before begin.
    e.LoadScene(0);
    e.Step(0.02);  // one fixed step
    const std::vector<std::string> expected = {
        "net.begin", "canvas.begin", "audio.begin", "data2.begin", "data1.begin",  //
        "net.fixed", "canvas.fixed", "audio.fixed", "data2.fixed", "data1.fixed",  //
        "net.late",  "canvas.late",  "audio.late",  "data2.late",  "data1.late",  //
        "net.scene", "canvas.scene", "audio.scene", "data2.scene", "data1.scene",  //
        "net.end",   "canvas.end",   "audio.end",   "data2.end",   "data1.end",
    };
    // The same list is expected both times, so moving the network module from nearly first to last
    // must not change its place ahead of the canvas.
    EXPECT_EQ(calls, expected) << (networkFirst ? "network created first" : "network created last");
  }
}

// Emplaces a module from inside a frame, as no code may.
class EmplacesMidFrame : public engine::Behaviour<EmplacesMidFrame> {
 public:
  // Reached from within Step, while the engine is going through its frame; the death test below
  // expects the process to stop here.
  void Update() override { GetEngine().Emplace<NeedsEngine>(1); }
};

TEST(ModulesDeathTest, MisuseStopsTheProcessNamingTheType) {
  // A death test runs its statement in a child process, so each block builds its own engine. The
  // .* in the pattern leaves room for whatever precedes the type's name, such as its namespace.
  EXPECT_DEATH_IF_SUPPORTED(
      {
        Engine e({.echoLog = false});
        e.Get<NeedsEngine>();
      },
      "engine module .*NeedsEngine is missing");
  EXPECT_DEATH_IF_SUPPORTED(
      {
        Engine e({.echoLog = false});
        e.Emplace<NeedsEngine>(1);
        e.Emplace<NeedsEngine>(2);
      },
      "engine module .*NeedsEngine created twice");
  // Adding the component is allowed; it takes the Step to reach Update and the forbidden Emplace.
  EXPECT_DEATH_IF_SUPPORTED(
      {
        Engine e({.echoLog = false});
        e.CreateObject("o")->AddComponent<EmplacesMidFrame>();
        e.Step(0.02);
      },
      "engine module .*NeedsEngine created during a frame");
}

}  // namespace
