// Invocation of component methods by name, once after a delay or repeatedly.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/invocations.h"
#include "engine/core/method_table.h"

namespace {

using engine::Engine;

// Registers three methods under names, which the tests schedule with Invoke and InvokeRepeating
// before stepping the engine in frames of 0.02 s. Ring notes the frame number, so timing is
// checked as exact lists of frames: a delay of 0.1 s comes due in frame 5. Quiet cancels Ring from
// inside a running call, and AskSelf asks whether it is itself still pending.
class Bell : public engine::Behaviour<Bell> {
 public:
  void RegisterMethods(engine::MethodTable& t) override {
    t.Add("Ring", [this] { rings.push_back(GetEngine().GetTime().frameCount); });
    t.Add("Quiet", [this] { CancelInvoke("Ring"); });
    t.Add("AskSelf", [this] { askedWhileRunning = IsInvoking("AskSelf"); });
  }
  std::vector<std::int64_t> rings;
  // Starts as true, so finding false later proves that AskSelf ran.
  bool askedWhileRunning = true;
};

struct Invocations : ::testing::Test {
  Engine e{{.echoLog = false}};
  Bell* bell = e.CreateObject("bell")->AddComponent<Bell>();
};

TEST_F(Invocations, ADelayedCallHappensOnceWhenDue) {
  bell->Invoke("Ring", 0.1f);
  EXPECT_TRUE(bell->IsInvoking("Ring"));
  EXPECT_TRUE(bell->IsInvoking());
  e.Advance(10, 0.02);
  EXPECT_EQ(bell->rings, (std::vector<std::int64_t>{5}));
  EXPECT_FALSE(bell->IsInvoking("Ring"));

  bell->Invoke("AskSelf", 0);
  e.Step(0.02);
  EXPECT_FALSE(bell->askedWhileRunning);  // a one-shot is no longer pending while it runs
}

TEST_F(Invocations, ARepeatingCallKeepsItsCadenceUntilCancelled) {
  bell->InvokeRepeating("Ring", 0.1f, 0.2f);
  e.Advance(25, 0.02);  // 0.5 s: due at 0.1, 0.3, 0.5
  EXPECT_EQ(bell->rings, (std::vector<std::int64_t>{5, 15, 25}));
  bell->CancelInvoke("Ring");
  EXPECT_FALSE(bell->IsInvoking("Ring"));
  e.Advance(25, 0.02);
  EXPECT_EQ(bell->rings.size(), 3u);
}

TEST_F(Invocations, ACallCanCancelTheOthersAndCancelAllClearsTheComponent) {
  bell->InvokeRepeating("Ring", 0.02f, 0.02f);
  // 0.05 s falls between frames 2 and 3, so Quiet runs in frame 3 (0.06 s), where Ring's third
  // call is due too. Quiet goes first although Ring was scheduled earlier.
  bell->Invoke("Quiet", 0.05f);
  e.Advance(10, 0.02);
  EXPECT_EQ(bell->rings, (std::vector<std::int64_t>{1, 2}));  // frame 3 ran Quiet before Ring
  bell->InvokeRepeating("Ring", 1, 1);
  bell->Invoke("Quiet", 1);
  bell->CancelInvoke();
  EXPECT_FALSE(bell->IsInvoking());
}

TEST_F(Invocations, UnknownMethodsAndBadIntervalsAreLoggedNotCalled) {
  bell->Invoke("Nope", 0);
  bell->InvokeRepeating("Ring", 0, 0);
  EXPECT_FALSE(bell->IsInvoking());
  ASSERT_EQ(e.GetLog().Lines().size(), 2u);
  EXPECT_EQ(e.GetLog().Lines()[0].level, engine::Log::Level::Error);
  EXPECT_TRUE(e.GetLog().Contains("Nope"));
}

TEST_F(Invocations, DestroyingTheComponentDropsItsInvocations) {
  bell->InvokeRepeating("Ring", 0.02f, 0.02f);
  e.Step(0.02);
  e.Destroy(bell);
  e.Advance(5, 0.02);
  // Asks the engine, since bell points to a destroyed component by now.
  EXPECT_EQ(e.GetInvocations().Count(), 0u);
}

}  // namespace
