// The order in which the engine calls components, and who is in which phase.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace {

using engine::Engine;

// Records every call, with its object's name, into a shared journal.
struct Journal {
  std::vector<std::string> calls;
  void Add(const engine::Component& c, const char* what) { calls.push_back(c.Object().Name() + "." + what); }
};

class Recorder : public engine::Behaviour<Recorder> {
 public:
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
  void OnLateUpdate() override { Log("ModuleLate"); }
  void OnFrameEnd() override { Log("FrameEnd"); }
  void Log(const char* what) {
    if (journal) journal->calls.emplace_back(std::string("module.") + what);
  }
  Engine& engine;
  Journal* journal = nullptr;
};

TEST(Lifecycle, FrameRunsPhasesInTheDocumentedOrder) {
  Journal j;  // outlives the engine, whose teardown still reports
  Engine e({.echoLog = false});
  e.Get<Module>().journal = &j;
  e.CreateObject("a")->AddComponent<Recorder>(&j);
  EXPECT_EQ(j.calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  j.calls.clear();

  e.Step(0.02);  // exactly one fixed step
  const std::vector<std::string> first = {"module.FrameBegin", "module.FixedStep", "a.Start",        "a.Update",
                                          "a.LateUpdate",      "module.ModuleLate", "a.OnGUI",       "module.FrameEnd"};
  EXPECT_EQ(j.calls, first);
  j.calls.clear();

  e.Step(0.02);
  const std::vector<std::string> second = {"module.FrameBegin", "a.FixedUpdate",     "module.FixedStep", "a.Update",
                                           "a.LateUpdate",      "module.ModuleLate", "a.OnGUI",          "module.FrameEnd"};
  EXPECT_EQ(j.calls, second);
}

}  // namespace
