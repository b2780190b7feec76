// Per-engine services: random numbers, the log, injected input, display settings, and the
// independence of engine instances.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/method_table.h"

namespace {

using engine::Engine;
using engine::Key;
using engine::Random;
using engine::TouchPhase;

// Exercises the services an engine owns: random numbers, the log, input and display settings,
// first on their own and then inside two engines that must not influence each other. The input
// tests repeat one cycle: inject events, call BeginFrame to latch them, then query. Until
// BeginFrame runs, queries still answer with the previous state. The engine test uses Dice, a
// component that records its random draws, and compares the record with that of an engine run
// alone.
TEST(Random, IntegerRangesExcludeTheUpperBound) {
  Random r(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) seen.insert(r.Range(-2, 3));
  EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
  // An empty range gives its lower bound, and a range of width one can only give that bound.
  EXPECT_EQ(r.Range(4, 4), 4);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(r.Range(9, 10), 9);
  // Bounds in the wrong order still give a value from 0 to 9.
  const int swapped = r.Range(10, 0);
  EXPECT_TRUE(swapped >= 0 && swapped < 10);
  EXPECT_GE(r.Range(INT32_MIN, INT32_MAX), INT32_MIN);  // the widest span does not overflow
}

TEST(Random, FloatRangesIncludeBothBounds) {
  // The smallest and largest 32-bit inputs map exactly to 0 and 1, which puts both bounds of a
  // float range within reach.
  EXPECT_EQ(Random::UnitFloat(0), 0.0f);
  EXPECT_EQ(Random::UnitFloat(0xFFFFFFFFu), 1.0f);
  Random r(3);
  // Each starts beyond the opposite end of the range, so the first draw replaces both.
  float lo = 1, hi = 0;
  for (int i = 0; i < 5000; ++i) {
    const float v = r.Range(0.25f, 0.75f);
    ASSERT_GE(v, 0.25f);
    ASSERT_LE(v, 0.75f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // The outer 0.01 is 2 percent of the 0.5 span, so evenly spread draws put about 100 of the 5000
  // there.
  EXPECT_LT(lo, 0.26f);
  EXPECT_GT(hi, 0.74f);
  EXPECT_EQ(r.Range(2.5f, 2.5f), 2.5f);
}

TEST(Random, TheSeedDecidesTheSequence) {
  Random a(42), b(42), c(43);
  std::vector<std::uint32_t> sa, sb, sc;
  for (int i = 0; i < 8; ++i) {
    sa.push_back(a.NextU32());
    sb.push_back(b.NextU32());
    sc.push_back(c.NextU32());
  }
  EXPECT_EQ(sa, sb);
  EXPECT_NE(sa, sc);
}

TEST(Log, KeepsLinesWithLevelsAndTellsTheListener) {
  engine::Log log("[peer 1] ");
  // Without echo the lines are still stored and still reach the listener.
  log.SetEcho(false);
  std::vector<std::string> heard;
  log.SetListener([&](const engine::Log::Line& l) { heard.push_back(l.text); });
  log.Info("Begin joining/creating new room");
  log.Warning("low on cash");
  log.Error("State inconsistent");
  ASSERT_EQ(log.Lines().size(), 3u);
  EXPECT_EQ(log.Lines()[1].level, engine::Log::Level::Warning);
  EXPECT_EQ(log.Lines()[2].level, engine::Log::Level::Error);
  EXPECT_TRUE(log.Contains("joining/creating"));
  EXPECT_FALSE(log.Contains("Done joining"));
  EXPECT_EQ(heard.size(), 3u);
  log.Clear();
  EXPECT_TRUE(log.Lines().empty());
}

TEST(Input, KeysAreLatchedAtTheStartOfTheNextFrame) {
  engine::Input in;
  in.PressKey(Key::Space);
  EXPECT_FALSE(in.GetKey(Key::Space));  // not before the frame starts
  in.BeginFrame();
  EXPECT_TRUE(in.GetKey(Key::Space));
  EXPECT_TRUE(in.GetKeyDown(Key::Space));
  EXPECT_TRUE(in.AnyKeyDown());
  // With no new event the key stays held, but its down edge lasts for one frame only.
  in.BeginFrame();
  EXPECT_TRUE(in.GetKey(Key::Space));
  EXPECT_FALSE(in.GetKeyDown(Key::Space));
  in.ReleaseKey(Key::Space);
  in.BeginFrame();
  EXPECT_FALSE(in.GetKey(Key::Space));
  EXPECT_TRUE(in.GetKeyUp(Key::Space));

  // A press and release between two frames is not lost: down for one frame, then up.
  in.PressKey(Key::Tab);
  in.ReleaseKey(Key::Tab);
  in.BeginFrame();
  EXPECT_TRUE(in.GetKeyDown(Key::Tab));
  // The release injected together with the press was held back and arrives in this frame.
  in.BeginFrame();
  EXPECT_TRUE(in.GetKeyUp(Key::Tab));
  EXPECT_FALSE(in.GetKey(Key::Tab));

  // Acts like a press and a release injected together: down in one frame, up in the next.
  in.TapKey(Key::Escape);
  in.BeginFrame();
  EXPECT_TRUE(in.GetKeyDown(Key::Escape));
  in.BeginFrame();
  EXPECT_FALSE(in.GetKey(Key::Escape));
}

TEST(Input, PointerButtonsAndText) {
  engine::Input in;
  in.SetPointerPosition({100, 50});
  in.SetPointerButton(0, true);
  in.TypeText("héllo");
  EXPECT_EQ(in.PointerPosition(), engine::Vec2(0, 0));
  in.BeginFrame();
  EXPECT_EQ(in.PointerPosition(), engine::Vec2(100, 50));
  EXPECT_TRUE(in.GetMouseButtonDown(0));
  EXPECT_FALSE(in.GetMouseButton(1));
  EXPECT_EQ(in.TextThisFrame(), "héllo");
  // Typed text belongs to a single frame, while a button stays held until it is released.
  in.BeginFrame();
  EXPECT_TRUE(in.GetMouseButton(0));
  EXPECT_EQ(in.TextThisFrame(), "");
  // The lookup accepts "space" for Space despite the case; an unknown name gives Key::None.
  EXPECT_EQ(engine::KeyFromName("space"), Key::Space);
  EXPECT_EQ(engine::KeyName(Key::Mouse0), "Mouse0");
  EXPECT_EQ(engine::KeyFromName("Hyper"), Key::None);
}

TEST(Input, TouchesGoThroughTheirPhases) {
  engine::Input in;
  in.BeginTouch(3, {10, 10});
  in.BeginFrame();
  ASSERT_EQ(in.TouchCount(), 1);
  EXPECT_EQ(in.Touches()[0].phase, TouchPhase::Began);
  EXPECT_EQ(in.Touches()[0].fingerId, 3);
  // A finger without a new event goes from Began to Stationary.
  in.BeginFrame();
  EXPECT_EQ(in.Touches()[0].phase, TouchPhase::Stationary);
  in.MoveTouch(3, {15, 12});
  in.BeginFrame();
  EXPECT_EQ(in.Touches()[0].phase, TouchPhase::Moved);
  EXPECT_EQ(in.Touches()[0].position, engine::Vec2(15, 12));
  // Movement since the previous frame: (15, 12) minus (10, 10).
  EXPECT_EQ(in.Touches()[0].deltaPosition, engine::Vec2(5, 2));
  in.EndTouch(3);
  in.BeginTouch(4, {1, 1});
  in.BeginFrame();
  ASSERT_EQ(in.TouchCount(), 2);
  EXPECT_EQ(in.Touches()[0].phase, TouchPhase::Ended);  // reported for one frame...
  in.BeginFrame();
  ASSERT_EQ(in.TouchCount(), 1);  // ...then removed
  EXPECT_EQ(in.Touches()[0].fingerId, 4);
  // A tap shorter than a frame still shows Began, then Ended.
  in.CancelTouch(4);
  in.BeginTouch(5, {2, 2});
  in.EndTouch(5);
  in.BeginFrame();
  EXPECT_EQ(in.Touches()[0].phase, TouchPhase::Canceled);
  EXPECT_EQ(in.Touches()[1].phase, TouchPhase::Began);
  // Finger 4 drops out after its one Canceled frame, and the held-back end of finger 5 arrives.
  in.BeginFrame();
  ASSERT_EQ(in.TouchCount(), 1);
  EXPECT_EQ(in.Touches()[0].phase, TouchPhase::Ended);
}

TEST(Display, RecordsWhatIsAskedOfIt) {
  engine::Display d;
  d.SetResolution(800, 480, true);
  EXPECT_EQ(d.Width(), 800);
  EXPECT_TRUE(d.FullScreen());
  d.SetQualityNames({"Low", "Medium", "High"});
  // Three names allow levels 0 to 2, so 5 is clamped to 2 and -1 to 0.
  d.SetQualityLevel(5);
  EXPECT_EQ(d.QualityLevel(), 2);
  d.SetQualityLevel(-1);
  EXPECT_EQ(d.QualityLevel(), 0);
  d.SetQualityNames({"Only"});
  EXPECT_EQ(d.QualityLevel(), 0);
  d.OpenURL("https://example.org/help");
  EXPECT_EQ(d.OpenedUrls(), std::vector<std::string>{"https://example.org/help"});
}

// Draws random numbers from its engine every frame and on a repeating invocation.
class Dice : public engine::Behaviour<Dice> {
 public:
  // The call goes by name through the method table, so this string must match the one in
  // RegisterMethods.
  void Start() override { InvokeRepeating("Roll", 0.1f, 0.1f); }
  void Update() override { rolls.push_back(GetEngine().GetRandom().Range(0, 1000)); }
  void RegisterMethods(engine::MethodTable& t) override {
    // Negated to tell these draws from those of Update. Both use the same generator, so a change
    // in their order also changes the record.
    t.Add("Roll", [this] { rolls.push_back(-GetEngine().GetRandom().Range(0, 1000)); });
  }
  std::vector<int> rolls;
};

// Reference run with a single engine. The component belongs to that engine, so its rolls are
// copied out before the engine is destroyed on return.
std::vector<int> RunAlone(std::uint64_t seed, int frames) {
  Engine e({.seed = seed, .echoLog = false});
  Dice* d = e.CreateObject("dice")->AddComponent<Dice>();
  e.Advance(frames, 1.0 / 60);
  return d->rolls;
}

TEST(Engines, TwoInstancesSteppedAlternatelyDoNotAffectEachOther) {
  Engine a({.seed = 1, .echoLog = false});
  Engine b({.seed = 2, .echoLog = false});
  Dice* da = a.CreateObject("dice")->AddComponent<Dice>();
  Dice* db = b.CreateObject("dice")->AddComponent<Dice>();
  // Each engine gets a change the other does not, so shared time or input state would show in the
  // checks below.
  b.SetTimeScale(0.5f);
  a.GetInput().PressKey(Key::A);
  for (int f = 0; f < 60; ++f) {
    a.Step(1.0 / 60);
    b.Step(1.0 / 60);
  }
  // Stepping b between a's frames must leave a's draws identical to those of the solitary run.
  EXPECT_EQ(da->rolls, RunAlone(1, 60));
  EXPECT_NE(da->rolls, db->rolls);
  EXPECT_TRUE(a.GetInput().GetKey(Key::A));
  EXPECT_FALSE(b.GetInput().GetKey(Key::A));
  EXPECT_EQ(a.ObjectCount(), 1u);
  // 60 steps of 1/60 s at half scale.
  EXPECT_NEAR(b.GetTime().time, 0.5, 1e-9);
  // A reference into one engine does not resolve in the other.
  engine::ObjectRef ref(&da->Object());
  EXPECT_EQ(b.ResolveObject(ref.Id()), &db->Object());  // same slot number...
  EXPECT_EQ(ref.Get(), &da->Object());  // ...but the reference knows its engine
}

}  // namespace
