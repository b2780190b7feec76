// Lifetime: destroyed objects and components read as absent through every reference.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace {

using engine::Engine;
using engine::GameObject;

// Logs its callbacks as "<object>.<callback>" and runs hooks that let a test act from inside them.
// The log pointer must be set before the component is disabled or destroyed, which Add takes care
// of.
class Probe : public engine::Behaviour<Probe> {
 public:
  void Update() override {
    ++updates;
    if (onUpdate) onUpdate(*this);
  }
  void OnDisable() override { log->push_back(Object().Name() + ".OnDisable"); }
  void OnDestroy() override {
    log->push_back(Object().Name() + ".OnDestroy");
    // The line is logged before the hook runs, so whatever the hook sets off appears after it in
    // the log.
    if (onDestroy) onDestroy(*this);
  }
  std::vector<std::string>* log = nullptr;
  int updates = 0;
  std::function<void(Probe&)> onUpdate, onDestroy;
};

struct Lifetime : ::testing::Test {
  std::vector<std::string> log;  // declared first: outlives the engine
  Engine e{{.echoLog = false}};
  Probe* Add(GameObject* o) {
    Probe* p = o->AddComponent<Probe>();
    p->log = &log;
    return p;
  }
};

TEST_F(Lifetime, DestroyTakesEffectAtTheEndOfTheFrame) {
  GameObject* o = e.CreateObject("o");
  Probe* p = Add(o);
  engine::ObjectRef ref(o);
  engine::Ref<Probe> probe(p);
  bool presentInLateFrame = false;
  p->onUpdate = [&](Probe& self) {
    self.GetEngine().Destroy(&self.Object());
    // Evaluated inside Update, right after the request: the object is marked but still reachable.
    presentInLateFrame = ref.Alive() && self.Object().DestroyRequested();
  };
  e.Step(0.02);
  EXPECT_TRUE(presentInLateFrame);
  EXPECT_FALSE(ref);
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_FALSE(probe.Alive());
  EXPECT_EQ(e.ObjectCount(), 0u);
  EXPECT_EQ(log, (std::vector<std::string>{"o.OnDisable", "o.OnDestroy"}));
}

TEST_F(Lifetime, DestroyingTwiceOrAfterImmediateDestructionIsHarmless) {
  GameObject* o = e.CreateObject("o");
  Add(o);
  e.Destroy(o);
  e.Destroy(o);
  // The repeated and the delayed request add no callbacks, so the log holds one OnDisable and one
  // OnDestroy.
  e.Destroy(o, 0.5f);
  e.Step(0.02);
  EXPECT_EQ(log.size(), 2u);
  GameObject* q = e.CreateObject("q");
  Probe* qp = Add(q);
  // The component is queued first and then goes at once with its object, so the queued request
  // later finds nothing to do.
  e.Destroy(qp);
  e.DestroyImmediate(q);
  // The cast names the overload, since a bare nullptr would not say whether an object or a
  // component is meant.
  e.DestroyImmediate(static_cast<GameObject*>(nullptr));
  // 30 steps of 0.02 s make 0.6 s, enough to outlast the 0.5 s delay requested for o above. The
  // count of 4 is two callbacks for each object.
  e.Advance(30, 0.02);
  EXPECT_EQ(log.size(), 4u);
}

TEST_F(Lifetime, DelayedDestructionWaitsForGameTime) {
  GameObject* o = e.CreateObject("o");
  engine::ObjectRef ref(o);
  e.Destroy(o, 0.1f);
  // Four steps reach 0.08 s, short of the delay of 0.1 s, and the fifth reaches it.
  e.Advance(4, 0.02);
  EXPECT_TRUE(ref.Alive());
  e.Advance(1, 0.02);
  EXPECT_FALSE(ref.Alive());
}

TEST_F(Lifetime, AReusedSlotDoesNotReviveOldReferences) {
  GameObject* first = e.CreateObject("first");
  engine::ObjectRef old(first);
  e.DestroyImmediate(first);
  GameObject* second = e.CreateObject("second");
  // A reference still gives its id after its object is gone, which is what allows this comparison.
  EXPECT_EQ(second->Id().index, old.Id().index);  // the slot came back...
  EXPECT_FALSE(old.Alive());  // ...under a new generation
  EXPECT_EQ(engine::ObjectRef(second).Get(), second);
}

TEST_F(Lifetime, DestroyingAnObjectTakesItsSubtreeAndComponents) {
  GameObject* root = e.CreateObject("root");
  GameObject* child = e.CreateObject("child", &root->GetTransform());
  GameObject* grandchild = e.CreateObject("grandchild", &child->GetTransform());
  // The child in between gets no probe, so the log skips it and only its reference shows that it
  // went too.
  Add(root);
  Add(grandchild);
  engine::ObjectRef refs[] = {root, child, grandchild};
  GameObject* sibling = e.CreateObject("sibling");
  e.Destroy(root);
  e.Step(0.02);
  for (const auto& r : refs) EXPECT_FALSE(r.Alive());
  // Every component is disabled before any is told it goes.
  EXPECT_EQ(log, (std::vector<std::string>{"root.OnDisable", "grandchild.OnDisable", "root.OnDestroy",
                                           "grandchild.OnDestroy"}));
  EXPECT_EQ(e.Roots(), std::vector<GameObject*>{sibling});
}

TEST_F(Lifetime, DestroyingAComponentLeavesItsObject) {
  GameObject* o = e.CreateObject("o");
  Probe* p = Add(o);
  engine::Ref<Probe> ref(p);
  e.Destroy(p);
  // The request is visible at once on the component, though removal waits for the end of the step.
  EXPECT_TRUE(p->DestroyRequested());
  EXPECT_EQ(o->GetComponent<Probe>(), p);  // still there until the frame ends
  e.Step(0.02);
  EXPECT_FALSE(ref.Alive());
  EXPECT_EQ(o->GetComponent<Probe>(), nullptr);
  EXPECT_TRUE(engine::ObjectRef(o).Alive());
}

TEST_F(Lifetime, DestructionDuringIterationAndFromOnDestroyIsSafe) {
  std::vector<Probe*> probes;
  for (int i = 0; i < 4; ++i) probes.push_back(Add(e.CreateObject("p" + std::to_string(i))));
  engine::ObjectRef last(&probes[3]->Object());
  // p0 destroys p1 at once and p2 at the frame's end; p2's OnDestroy then destroys p3, and makes
  // a child under itself, which must go with it.
  probes[0]->onUpdate = [&](Probe& self) {
    self.onUpdate = nullptr;
    self.GetEngine().DestroyImmediate(&probes[1]->Object());
    self.GetEngine().Destroy(&probes[2]->Object());
  };
  engine::ObjectRef orphan;
  probes[2]->onDestroy = [&](Probe& self) {
    // These calls arrive while the engine is already destroying p2, so the same step has to pick
    // up both the new request and the new child.
    self.GetEngine().Destroy(last.Get());
    orphan = self.GetEngine().CreateObject("late child", &self.GetTransform());
  };
  e.Step(0.02);
  EXPECT_EQ(probes[0]->updates, 1);
  EXPECT_FALSE(last.Alive());
  EXPECT_FALSE(orphan.Alive());
  // Only p0 is left: p1, p2, p3 and the late child are gone after a single step.
  EXPECT_EQ(e.ObjectCount(), 1u);
}

TEST_F(Lifetime, ObjectsKeptAcrossLoadsSurvive) {
  // Scenes are numbered in the order they are added, so LoadScene(1) below means "map".
  e.Scenes().Add({"menu", [](Engine& en) { en.CreateObject("menu thing"); }});
  e.Scenes().Add({"map", [](Engine& en) { en.CreateObject("map thing"); }});
  GameObject* holder = e.CreateObject("holder");
  GameObject* kept = e.CreateObject("kept", &holder->GetTransform());
  GameObject* keptChild = e.CreateObject("kept child", &kept->GetTransform());
  // Detaching matters because holder is not kept: as its child, this object would be destroyed
  // along with it. Its own child stays attached and survives too.
  e.KeepAcrossLoads(kept);
  EXPECT_EQ(kept->GetTransform().Parent(), nullptr);  // moved to the root
  engine::ObjectRef holderRef(holder), keptRef(kept), childRef(keptChild);
  e.LoadScene(1);
  // The outcome of the load is checked after a full step.
  e.Step(0.02);
  EXPECT_FALSE(holderRef.Alive());
  EXPECT_TRUE(keptRef.Alive());
  EXPECT_TRUE(childRef.Alive());
  EXPECT_NE(e.FindObject("map thing"), nullptr);
}

}  // namespace
