// The order in which the engine calls components, and who is in which phase.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace {

using engine::Engine;
using engine::GameObject;

// Records every call, with its object's name, into a shared journal.
struct Journal {
  std::vector<std::string> calls;
  void Add(const engine::Component& c, const char* what) { calls.push_back(c.Object().Name() + "." + what); }
};

class Recorder : public engine::Behaviour<Recorder> {
 public:
  // The journal comes in through the constructor because Awake can run inside AddComponent, before
  // the caller has the pointer to set anything on it.
  explicit Recorder(Journal* j) : journal(j) {}
  void Awake() override { journal->Add(*this, "Awake"); }
  void OnEnable() override { journal->Add(*this, "OnEnable"); }
  void OnDisable() override { journal->Add(*this, "OnDisable"); }
  void Start() override { journal->Add(*this, "Start"); }
  void FixedUpdate() override { journal->Add(*this, "FixedUpdate"); }
  void Update() override { journal->Add(*this, "Update"); }
  void LateUpdate() override { journal->Add(*this, "LateUpdate"); }
  void OnGUI() override { journal->Add(*this, "OnGUI"); }
  void OnDestroy() override { journal->Add(*this, "OnDestroy"); }
  Journal* journal;
};

class Module : public engine::Module {
 public:
  explicit Module(Engine& e) : engine(e) {}
  void OnFrameBegin() override { Log("FrameBegin"); }
  void OnFixedStep() override { Log("FixedStep"); }
  void OnAnimate() override { Log("Animate"); }
  void OnLateUpdate() override { Log("ModuleLate"); }
  void OnFrameEnd() override { Log("FrameEnd"); }
  void Log(const char* what) {
    // The journal is set only after Emplace has built the module, so a hook called without one
    // writes nothing.
    if (journal) journal->calls.emplace_back(std::string("module.") + what);
  }
  Engine& engine;
  Journal* journal = nullptr;
};

TEST(Lifecycle, FrameRunsPhasesInTheDocumentedOrder) {
  Journal j;  // outlives the engine, whose teardown still reports
  Engine e({.echoLog = false});
  e.Emplace<Module>().journal = &j;
  e.CreateObject("a")->AddComponent<Recorder>(&j);
  // Awake and OnEnable have run by the time AddComponent returns; Start waits for the first frame.
  EXPECT_EQ(j.calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  j.calls.clear();

  e.Step(0.02);  // exactly one fixed step
  // No a.FixedUpdate here: the fixed step comes before the point where Start runs, and a component
  // that has not started gets no fixed call. The module's own hook runs regardless.
  const std::vector<std::string> first = {"module.FrameBegin", "module.FixedStep", "a.Start",
                                          "a.Update",          "module.Animate",   "a.LateUpdate",
                                          "module.ModuleLate", "a.OnGUI",          "module.FrameEnd"};
  EXPECT_EQ(j.calls, first);
  j.calls.clear();

  e.Step(0.02);
  // Now that it has started, the component gets FixedUpdate, ahead of the module's fixed hook, and
  // Start does not come again.
  const std::vector<std::string> second = {"module.FrameBegin", "a.FixedUpdate",  "module.FixedStep",
                                           "a.Update",          "module.Animate", "a.LateUpdate",
                                           "module.ModuleLate", "a.OnGUI",        "module.FrameEnd"};
  EXPECT_EQ(j.calls, second);
}

// Its routine notes where in the frame it resumes; its Update asks for its own destruction.
class Scripted : public engine::Behaviour<Scripted> {
 public:
  explicit Scripted(Journal* j) : journal(j) {}
  void Start() override { StartRoutine(Body()); }
  void Update() override {
    // Destroy only marks the object. In the same frame its routine still resumes twice, and
    // OnDestroy follows after the end-of-frame wait but before the modules' frame end.
    if (GetEngine().GetTime().frameCount == 2) GetEngine().Destroy(&Object());
  }
  void OnDestroy() override { journal->Add(*this, "OnDestroy"); }
  Journal* journal;

 private:
  engine::Routine Body() {
    for (;;) {
      // This wait resumes after the Updates of the next frame and before modules animate; the one
      // below resumes after the GUI calls.
      co_await engine::NextFrame();
      journal->Add(*this, "routine");
      co_await engine::EndOfFrame();
      journal->Add(*this, "endOfFrame");
    }
  }
};

TEST(Lifecycle, RoutinesAndDestructionSitWhereTheFrameOrderSays) {
  Journal j;
  Engine e({.echoLog = false});
  e.Emplace<Module>().journal = &j;
  e.CreateObject("a")->AddComponent<Recorder>(&j);
  e.CreateObject("s")->AddComponent<Scripted>(&j);
  e.Step(0.005);  // too short for a fixed step: Start, and the routine's first wait
  j.calls.clear();
  e.Step(0.005);
  // The two steps add up to 0.01 s, still short of a fixed step, so no fixed entries appear.
  const std::vector<std::string> frame = {"module.FrameBegin", "a.Update",          "s.routine", "module.Animate",
                                          "a.LateUpdate",      "module.ModuleLate", "a.OnGUI",   "s.endOfFrame",
                                          "s.OnDestroy",       "module.FrameEnd"};
  EXPECT_EQ(j.calls, frame);
}

}  // namespace

namespace {

// Counts its callbacks; optional actions run inside Update.
class Counter : public engine::Behaviour<Counter> {
 public:
  void Start() override { ++starts; }
  void Update() override {
    ++updates;
    // Calling an empty std::function throws, and many tests set no action.
    if (onUpdate) onUpdate(*this);
  }
  void FixedUpdate() override { ++fixed; }
  void LateUpdate() override { ++late; }
  void OnGUI() override { ++gui; }
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
  int Poke() { return ++pokes; }

  int starts = 0, updates = 0, fixed = 0, late = 0, gui = 0, enables = 0, disables = 0, pokes = 0;
  std::function<void(Counter&)> onUpdate;
};

// Overrides nothing but Update.
class UpdateOnly : public engine::Behaviour<UpdateOnly> {
 public:
  void Update() override { ++updates; }
  int updates = 0;
};

TEST(Lifecycle, PhasesFollowTheOverriddenHooks) {
  EXPECT_EQ(engine::PhasesOf<UpdateOnly>(), engine::kPhaseUpdate);
  // OnEnable and OnDisable are overridden as well but add no bit: they answer state changes and
  // are not a phase of the frame.
  EXPECT_EQ(engine::PhasesOf<Counter>(), engine::kPhaseUpdate | engine::kPhaseFixedUpdate | engine::kPhaseLateUpdate |
                                             engine::kPhaseGui | engine::kPhaseStart);
}

TEST(Lifecycle, DisabledComponentsGetNoFrameCallsButStayCallable) {
  Engine e({.echoLog = false});
  Counter* c = e.CreateObject("a")->AddComponent<Counter>();
  e.Step(0.02);
  EXPECT_EQ(c->updates, 1);
  c->SetEnabled(false);
  // OnDisable runs inside SetEnabled, with no frame in between.
  EXPECT_EQ(c->disables, 1);
  e.Advance(3, 0.02);
  EXPECT_EQ(c->updates, 1);
  // Counts are taken while the component is already disabled and compared after two more frames,
  // so the test need not know how many fixed steps the first frame gave it.
  const int fixedBefore = c->fixed, lateBefore = c->late;
  e.Advance(2, 0.02);
  EXPECT_EQ(c->fixed, fixedBefore);
  EXPECT_EQ(c->late, lateBefore);
  EXPECT_EQ(c->Poke(), 1);
  c->SetEnabled(true);
  // One OnEnable came from AddComponent and one from switching it back on. Start, checked below,
  // is not repeated.
  EXPECT_EQ(c->enables, 2);
  e.Step(0.02);
  EXPECT_EQ(c->updates, 2);
  EXPECT_EQ(c->starts, 1);
}

TEST(Lifecycle, InactiveObjectsSilenceTheirComponentsAndChildren) {
  Engine e({.echoLog = false});
  GameObject* parent = e.CreateObject("parent");
  GameObject* child = e.CreateObject("child", &parent->GetTransform());
  Counter* c = child->AddComponent<Counter>();
  e.Step(0.02);
  // The child keeps its own active flag and is silenced only through its parent, yet its component
  // gets OnDisable just as if it had been disabled directly.
  parent->SetActive(false);
  EXPECT_FALSE(child->ActiveInHierarchy());
  EXPECT_TRUE(child->ActiveSelf());
  EXPECT_FALSE(c->IsActiveAndEnabled());
  EXPECT_EQ(c->disables, 1);
  e.Advance(2, 0.02);
  EXPECT_EQ(c->updates, 1);
  parent->SetActive(true);
  e.Step(0.02);
  EXPECT_EQ(c->updates, 2);
  EXPECT_EQ(c->enables, 2);
}

TEST(Lifecycle, AwakeWaitsForAnActiveObjectAndStartForAnEnabledComponent) {
  Journal j;
  Engine e({.echoLog = false});
  GameObject* o = e.CreateObject("a");
  o->SetActive(false);
  o->AddComponent<Recorder>(&j);
  e.Step(0.02);
  // On an inactive object not even Awake runs, and stepping a frame does not change that.
  EXPECT_TRUE(j.calls.empty());
  o->SetActive(true);
  EXPECT_EQ(j.calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));

  Counter* c = e.CreateObject("b")->AddComponent<Counter>();
  // Already awake by now, since its object is active; only Start is held back until the component
  // is enabled.
  c->SetEnabled(false);
  e.Step(0.02);
  EXPECT_EQ(c->starts, 0);
  c->SetEnabled(true);
  e.Step(0.02);
  EXPECT_EQ(c->starts, 1);
  // Start and the first Update fall in the same frame.
  EXPECT_EQ(c->updates, 1);
}

TEST(Lifecycle, ComponentsMadeDuringAPhaseActFromTheNextOne) {
  Engine e({.echoLog = false});
  Counter* spawner = e.CreateObject("spawner")->AddComponent<Counter>();
  Counter* spawned = nullptr;
  spawner->onUpdate = [&](Counter& self) {
    // The null check limits this to one spawn; without it the later steps would replace the
    // pointer with a newer component.
    if (spawned == nullptr) spawned = self.GetEngine().CreateObject("late")->AddComponent<Counter>();
  };
  e.Step(0.02);
  ASSERT_NE(spawned, nullptr);
  // Made during Update: no Update, LateUpdate or GUI call in the frame it was made in.
  EXPECT_EQ(spawned->updates + spawned->late + spawned->gui + spawned->starts, 0);
  e.Step(0.02);
  // Next frame: its fixed step precedes the start point, so Start runs first, then the rest.
  EXPECT_EQ(spawned->starts, 1);
  EXPECT_EQ(spawned->fixed, 0);
  EXPECT_EQ(spawned->updates, 1);
  EXPECT_EQ(spawned->late, 1);
  e.Step(0.02);
  EXPECT_EQ(spawned->fixed, 1);
}

TEST(Lifecycle, IterationSurvivesChangesMadeByTheCallbacks) {
  Engine e({.echoLog = false});
  std::vector<Counter*> cs;
  // The step below starts the six components and gives each one Update, so the counts checked
  // later begin at 1.
  for (int i = 0; i < 6; ++i) cs.push_back(e.CreateObject("c" + std::to_string(i))->AddComponent<Counter>());
  e.Step(0.02);
  // The first one disables the second, destroys the third at once, re-enables the fourth it had
  // disabled, and adds a component; the others must each get exactly one call.
  cs[3]->SetEnabled(false);
  cs[3]->SetEnabled(true);  // moves it to the end of the list
  // The list is now c0, c1, c2, c4, c5, c3, and c0 runs first, so its changes hit entries that are
  // still waiting for their turn.
  cs[0]->onUpdate = [&](Counter& self) {
    cs[1]->SetEnabled(false);
    // Destroyed on the spot, so cs[2] dangles from here on and must not be read again.
    self.GetEngine().DestroyImmediate(&cs[2]->Object());
    cs[5]->SetEnabled(false);
    cs[5]->SetEnabled(true);
    self.GetEngine().CreateObject("extra")->AddComponent<UpdateOnly>();
    self.onUpdate = nullptr;
  };
  e.Step(0.02);
  EXPECT_EQ(cs[0]->updates, 2);
  // Disabled before its turn came, so it keeps the one Update from the first step.
  EXPECT_EQ(cs[1]->updates, 1);
  // Moving to the end of the list before the phase costs nothing: c3 is called once, like c4,
  // whose turn is not lost when c2 vanishes ahead of it.
  EXPECT_EQ(cs[3]->updates, 2);
  EXPECT_EQ(cs[4]->updates, 2);
  EXPECT_EQ(cs[5]->updates, 1);  // left and rejoined during the phase: next phase only
  e.Step(0.02);
  EXPECT_EQ(cs[5]->updates, 2);
  // Added in the middle of the second step's Update phase, so its first call comes in the third
  // step.
  EXPECT_EQ(e.FindObjectOfType<UpdateOnly>()->updates, 1);
}

// A GUI module that runs two passes a frame.
class TwoPassGui : public engine::Module {
 public:
  explicit TwoPassGui(Engine&) {}
  // Each drawAll call makes one round of OnGUI calls.
  bool RunGuiPasses(const std::function<void()>& drawAll) override {
    drawAll();
    drawAll();
    return true;
  }
};

TEST(Lifecycle, GuiCallbacksRunOncePerFrameOrAsTheGuiModuleAsks) {
  Engine e({.echoLog = false});
  Counter* c = e.CreateObject("a")->AddComponent<Counter>();
  e.Advance(2, 0.02);
  EXPECT_EQ(c->gui, 2);
  e.Emplace<TwoPassGui>();
  e.Step(0.02);
  // Two frames with one pass each and one with two make 4. A pass of the engine's own on top of
  // the module's would give 5.
  EXPECT_EQ(c->gui, 4);
}

}  // namespace
