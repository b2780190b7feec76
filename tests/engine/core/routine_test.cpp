// Routines: each kind of wait, stopping, restarting, and their ties to the owner's lifetime.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/routine_scheduler.h"

namespace {

using engine::Engine;
using engine::GameObject;
using engine::Routine;
using engine::RoutineHandle;

// Starts coroutine routines on a Host component, steps the engine by hand, and checks in which
// frame each kind of wait resumes and what ends a routine early. Host records every step a body
// reaches as text@frame, while a Witness local raises a counter when a routine's frame is torn
// down. Together they show how far a body ran and whether its locals are gone. The fixture gives
// each test a fresh engine with one object and one Host.
constexpr double kFrame = 0.05;

// Counts destructions: a local of a routine tells whether its frame was torn down.
struct Witness {
  explicit Witness(int* count) : destroyed(count) {}
  // A copy would count the same teardown twice.
  Witness(const Witness&) = delete;
  ~Witness() { ++*destroyed; }
  int* destroyed;
};

class Host : public engine::Behaviour<Host> {
 public:
  std::vector<std::string> marks;
  // Adds the current frame count, so a mark made before the first step ends in "@0".
  void Mark(const std::string& m) { marks.push_back(m + "@" + std::to_string(GetEngine().GetTime().frameCount)); }
};

struct Routines : ::testing::Test {
  Engine e{{.echoLog = false}};
  // Members are initialised in declaration order: the object needs the engine above it, and the
  // component needs the object.
  GameObject* object = e.CreateObject("host");
  Host* host = object->AddComponent<Host>();
  int destroyed = 0;

  // The Witness is made when the body first runs, not when Sleeper is called, so a routine that is
  // refused at the start leaves the counter alone.
  Routine Sleeper(double seconds) {
    Witness w(&destroyed);
    host->Mark("begin");
    co_await engine::WaitSeconds(seconds);
    host->Mark("end");
  }
};

TEST_F(Routines, WaitSecondsResumesInTheFirstFrameAtOrPastTheTime) {
  e.Step(kFrame);  // frame 1
  // The body runs at once up to its first wait, so "begin" carries frame 1 although that step is
  // already over.
  host->StartRoutine(Sleeper(0.2));
  e.Advance(3, kFrame);  // frames 2-4: 0.15 s later
  EXPECT_EQ(host->marks, (std::vector<std::string>{"begin@1"}));
  e.Step(kFrame);  // frame 5: 0.2 s later
  EXPECT_EQ(host->marks, (std::vector<std::string>{"begin@1", "end@5"}));
  EXPECT_EQ(destroyed, 1);
}

TEST_F(Routines, WaitSecondsFollowsTheTimeScale) {
  e.SetTimeScale(0.5f);
  host->StartRoutine(Sleeper(0.1));
  e.Advance(3, kFrame);  // 0.075 s of game time
  EXPECT_EQ(host->marks.size(), 1u);
  // At half scale each step adds 0.025 s of game time, so the fourth one reaches the 0.1 s wait.
  e.Step(kFrame);
  EXPECT_EQ(host->marks.size(), 2u);
}

TEST_F(Routines, NextFrameEndOfFrameAndConditions) {
  bool open = false;
  int frames = 0;
  // A lambda coroutine reads its captures through the closure object. The closure therefore has a
  // name and outlives the routine; a temporary would be gone after the first suspension.
  auto body = [&]() -> Routine {
    host->Mark("a");
    co_await engine::NextFrame();
    host->Mark("b");
    co_await engine::EndOfFrame();
    host->Mark("c");
    co_await engine::WaitUntil([&] { return open; });
    host->Mark("d");
    co_await engine::WaitWhile([&] { return ++frames < 3; });
    host->Mark("e");
  };
  e.Step(kFrame);
  host->StartRoutine(body());
  e.Step(kFrame);
  e.Advance(2, kFrame);
  open = true;
  // Frame 5 sees the open flag and marks "d". The counter is 1 there, 2 in frame 6 and 3 in frame
  // 7, where the condition turns false.
  e.Advance(5, kFrame);
  // WaitWhile tests at once (frames = 1), then once per frame.
  EXPECT_EQ(host->marks, (std::vector<std::string>{"a@1", "b@2", "c@2", "d@5", "e@7"}));
}

TEST_F(Routines, RoutinesOfTheSameFrameDoNotSpinOnZeroWaits) {
  int laps = 0;
  auto spinner = [&]() -> Routine {
    for (;;) {
      ++laps;
      // Even a zero wait has to suspend until a later frame, or this loop would never give control
      // back to the engine.
      co_await engine::WaitSeconds(0);
    }
  };
  host->StartRoutine(spinner());
  e.Advance(3, kFrame);
  EXPECT_EQ(laps, 4);  // at start, then once per frame
}

TEST_F(Routines, WaitForResumesWhenTheAwaitedRoutineEndsOrIsStopped) {
  RoutineHandle inner = host->StartRoutine(Sleeper(10), "inner");
  auto outer = [&]() -> Routine {
    co_await engine::WaitFor(inner);
    host->Mark("outer woke");
  };
  host->StartRoutine(outer());
  e.Advance(2, kFrame);
  // Stopping counts as ending for the waiter, but it wakes in the next step, frame 3, not inside
  // this call.
  host->StopRoutine("inner");
  EXPECT_FALSE(host->IsRoutineRunning("inner"));
  e.Step(kFrame);
  EXPECT_EQ(host->marks, (std::vector<std::string>{"begin@0", "outer woke@3"}));
  // Waiting for a routine that is not running goes straight on.
  auto late = [&]() -> Routine {
    co_await engine::WaitFor(inner);
    host->Mark("late");
  };
  host->StartRoutine(late());
  EXPECT_EQ(host->marks.back(), "late@3");
}

TEST_F(Routines, StoppingByHandleByNameAndAllRunsTheLocalsDestructors) {
  RoutineHandle a = host->StartRoutine(Sleeper(10));
  host->StartRoutine(Sleeper(10), "b");
  host->StartRoutine(Sleeper(10), "c");
  EXPECT_EQ(e.Routines().Count(), 3u);
  // Stopping a suspended routine destroys its frame before the call returns, so the counter is
  // checked without a step in between.
  host->StopRoutine(a);
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(e.Routines().IsRunning(a));
  host->StopRoutine("b");
  EXPECT_EQ(destroyed, 2);
  EXPECT_TRUE(host->IsRoutineRunning("c"));
  host->StopAllRoutines();
  EXPECT_EQ(destroyed, 3);
  EXPECT_EQ(e.Routines().Count(), 0u);
  e.Advance(3, kFrame);
  EXPECT_EQ(host->marks.size(), 3u);  // none of them went on
}

TEST_F(Routines, ANamedRoutineRestartedStopsTheRunningOneFirst) {
  host->StartRoutine(Sleeper(0.1), "pulse");
  host->StartRoutine(Sleeper(0.1), "pulse");
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(e.Routines().Count(), 1u);
  // The second routine's 0.1 s are up after two steps of 0.05 s; the first one never reaches
  // "end".
  e.Advance(3, kFrame);
  EXPECT_EQ(host->marks, (std::vector<std::string>{"begin@0", "begin@0", "end@2"}));
}

TEST_F(Routines, DeactivationAndDestructionOfTheOwnerEndTheRoutines) {
  host->StartRoutine(Sleeper(0.1));
  object->SetActive(false);
  EXPECT_EQ(destroyed, 1);
  object->SetActive(true);
  // Four frames are twice the 0.1 s wait, so a routine revived by the reactivation would have
  // marked "end" by now.
  e.Advance(4, kFrame);
  EXPECT_EQ(host->marks.size(), 1u);

  // A pending routine does not keep its owner alive.
  host->StartRoutine(Sleeper(0.1));
  engine::Ref<Host> ref(host);
  e.Destroy(object);
  e.Step(kFrame);
  EXPECT_FALSE(ref.Alive());
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(e.Routines().Count(), 0u);
}

TEST_F(Routines, InactiveOwnersCannotStartRoutines) {
  object->SetActive(false);
  // A refused start gives a handle that tests false and a log line, not an exception.
  EXPECT_FALSE(host->StartRoutine(Sleeper(1)));
  EXPECT_EQ(destroyed, 0);  // never ran, so no local was made
  EXPECT_TRUE(e.GetLog().Contains("StartRoutine"));
}

TEST_F(Routines, ARoutineThatStopsItselfGoesAtItsNextSuspension) {
  // Captured by reference because the handle exists only after StartRoutine returns. The wait at
  // the top of the body makes sure it is filled in before it is used.
  RoutineHandle self;
  bool passedStop = false;
  auto quitter = [&]() -> Routine {
    Witness w(&destroyed);
    co_await engine::NextFrame();
    host->StopRoutine(self);
    passedStop = true;  // still runs: the frame is on the stack
    // The stop takes effect at this suspension: the frame and its Witness go, and the mark below
    // is not reached.
    co_await engine::NextFrame();
    host->Mark("never");
  };
  self = host->StartRoutine(quitter());
  e.Advance(3, kFrame);
  EXPECT_TRUE(passedStop);
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(host->marks.empty());
}

TEST_F(Routines, AFailingRoutineIsLoggedAndEnds) {
  auto failing = [&]() -> Routine {
    co_await engine::NextFrame();
    // Thrown while the engine resumes the routine in frame 1; the exception ends up as a log line,
    // so Advance still returns normally.
    throw std::runtime_error("boom");
  };
  host->StartRoutine(failing(), "fragile");
  e.Advance(2, kFrame);
  EXPECT_TRUE(e.GetLog().Contains("boom"));
  EXPECT_FALSE(host->IsRoutineRunning("fragile"));
}

}  // namespace
