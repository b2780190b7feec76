/*
 * Runs scripts through ScriptRunner against a peer held in memory and checks the input it injects,
 * the frames it takes and the wording of its failures. ParseText builds the script, and RunFrames
 * then repeats a fixed order: the runner updates, the fake soldier moves under the input just set,
 * and the clock goes on by 0.1 s. Time passes only when a test moves that clock, so limits of many
 * seconds cost no real waiting. Tests change the fake's public fields between runs to make
 * something appear, arrive or become enabled.
 */
#include "apps/skarnhold/script_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/gui/gui_automation.h"
#include "engine/math/mathf.h"

namespace skarnhold {
namespace {

// A peer reduced to what the runner sees: labelled controls, text fields, a clock and a log of
// the input it received.
class FakeTarget : public ScriptTarget {
 public:
  struct Field {
    engine::Vec2 centre;
    std::string text;
  };
  // The clock the runner reads through Now(), in seconds. Nothing in the fake advances it;
  // RunFrames or the test does.
  double now = 0;
  // Ordered by label, which fixes both the order of labels in error messages and which control is
  // found when several match a pattern.
  std::map<std::string, Control> controls;
  std::vector<Field> fields;
  std::map<std::string, engine::Vec2> hud;  // HUD elements by name, their centres
  int scene = 0;
  int players = 0;
  std::string sceneName = "Menu";
  std::vector<std::string> input;  // what was injected, in order
  // A soldier that turns by the turn set and walks 4 units a second along its heading.
  bool hasSoldier = false;
  bool blocked = false;  // walls all round: it turns but cannot move
  Soldier soldier;
  // Stick, turn and tilt stay in force until they are set again. Step applies them each frame, so
  // a runner that does not reset them leaves the soldier walking or spinning.
  engine::Vec2 stick{0, 0};
  float turn = 0, tilt = 0;
  float mostTurn = 0;  // the largest turn asked for in one frame
  std::map<std::string, engine::Vec3> others;  // other players' soldiers shown, by name

  double Now() const override { return now; }
  // Lists disabled and out-of-view controls as well; the error text for a missing control shows
  // them.
  std::vector<std::string> ShownLabels() const override {
    std::vector<std::string> out;
    for (const auto& [label, c] : controls) out.push_back(label);
    return out;
  }
  // Returns the first match in label order and leaves `control` untouched when there is none.
  // Whether the control is enabled or in view is not judged here but left to the runner.
  bool FindControl(std::string_view label, Control& control) const override {
    for (const auto& [text, c] : controls)
      if (engine::gui_automation::LabelMatches(label, text, engine::gui_automation::Match::ExactOrPrefix)) {
        control = c;
        return true;
      }
    return false;
  }
  // Fields are numbered from 1, as in the scripts, so 0 and numbers past the end find nothing.
  bool FindTextField(int n, engine::Vec2& centre, std::string& text) const override {
    if (n < 1 || n > static_cast<int>(fields.size())) return false;
    centre = fields[static_cast<std::size_t>(n - 1)].centre;
    text = fields[static_cast<std::size_t>(n - 1)].text;
    return true;
  }
  bool FindHudElement(std::string_view name, engine::Vec2& centre) const override {
    const auto it = hud.find(std::string(name));
    if (it == hud.end()) return false;
    centre = it->second;
    return true;
  }
  void Click(engine::Vec2 p) override { input.push_back("click " + Point(p)); }
  void Type(std::string_view text) override { input.push_back("type " + std::string(text)); }
  void TapKey(engine::Key key) override { input.push_back("key " + std::string(engine::KeyName(key))); }
  void BeginTouch(int finger, engine::Vec2 p) override {
    input.push_back("begin " + std::to_string(finger) + " " + Point(p));
  }
  void MoveTouch(int finger, engine::Vec2 p) override {
    input.push_back("move " + std::to_string(finger) + " " + Point(p));
  }
  void EndTouch(int finger) override { input.push_back("end " + std::to_string(finger)); }
  int RoomPlayerCount() const override { return players; }
  int ActiveSceneIndex() const override { return scene; }
  std::string ActiveSceneName() const override { return sceneName; }
  // `s` is written only when there is a soldier, so a caller must look at the result first.
  bool LocalSoldier(Soldier& s) const override {
    if (hasSoldier) s = soldier;
    return hasSoldier;
  }
  void SetStick(engine::Vec2 s) override { stick = s; }
  bool ShownSoldier(std::string_view player, engine::Vec3& feet) const override {
    const auto it = others.find(std::string(player));
    if (it == others.end()) return false;
    feet = it->second;
    return true;
  }
  void SetTurn(float degrees, float pitch) override {
    turn = degrees;
    tilt = pitch;
    // Covers both axes and both directions, so one figure is enough to check the limit of 12
    // degrees a frame.
    mostTurn = std::max({mostTurn, std::fabs(degrees), std::fabs(pitch)});
  }
  // One frame of 0.1 s of the soldier's movement under the input last set.
  void Step() {
    if (!hasSoldier) return;
    // The turn is applied before the move, so the soldier walks along its new heading in the same
    // frame.
    soldier.heading += turn;
    soldier.pitch += tilt;
    soldier.eye = soldier.position + engine::Vec3(0, 1.6f, 0);
    // Heading 0 looks along +z and 90 along +x, hence sin for x and cos for z; 57.29578 is the
    // number of degrees in a radian.
    const float rad = soldier.heading / 57.29578f;
    // A full stick moves 0.4 units, which is 4 units a second for 0.1 s. Only stick.y counts: a
    // negative value walks backwards, and sideways input moves nothing.
    if (!blocked) soldier.position += engine::Vec3(std::sin(rad), 0, std::cos(rad)) * (stick.y * 0.4f);
  }

  // Rounds to whole pixels, so the expected input can be written as plain text without float
  // noise.
  static std::string Point(engine::Vec2 p) {
    return std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y));
  }
};

// A script that does not parse is reported as a failure, but the test goes on with an empty
// script. "s.txt" is the name that the expected error messages begin with.
Script ParseText(const char* text) {
  std::string error;
  auto script = ParseScript(text, "s.txt", &error);
  EXPECT_TRUE(script.has_value()) << error;
  return script.value_or(Script{});
}

// Runs frames of 0.1 s until the runner stops or `frames` ran; returns the frames used.
int RunFrames(ScriptRunner& runner, FakeTarget& target, int frames) {
  for (int i = 0; i < frames; ++i) {
    // The frame in which the runner stops is counted, but the soldier and the clock do not move in
    // it, so `now` still holds the time of the stop. A result equal to `frames` does not tell
    // whether the runner finished; callers look at GetStatus().
    if (runner.Update() != ScriptRunner::Status::Running) return i + 1;
    target.Step();
    target.now += 0.1;
  }
  return frames;
}

TEST(ScriptRunner, IssuesOneInputPerFrameAndWaitsGameTime) {
  FakeTarget target;
  target.controls["Play Now"] = {{640, 300}, true};
  // The field holds two characters, so `clear` takes three inputs: a click to focus it and two
  // Backspaces. `type` then clicks again before it enters its text.
  target.fields.push_back({{100, 80}, "ab"});
  std::vector<int> started;
  ScriptRunner runner(ParseText("press \"Play Now\"\nwait 0.25\nclear 1\ntype 1 \"Zed\"\nkey Tab\n"
                                "touch begin 2 5 6\ntouch end 2\n"),
                      "s.txt", target, [&](const ScriptCommand& c) { started.push_back(c.line); });
  // The first frame is run by hand to show that a single Update injects just one input. The clock
  // is then moved as RunFrames would do it, and the 1 added below counts this frame.
  EXPECT_EQ(runner.Update(), ScriptRunner::Status::Running);
  EXPECT_EQ(target.input, std::vector<std::string>{"click 640,300"});  // one input only
  target.now += 0.1;
  const int frames = 1 + RunFrames(runner, target, 50);
  EXPECT_EQ(runner.GetStatus(), ScriptRunner::Status::Done);
  EXPECT_FALSE(runner.QuitRequested());
  const std::vector<std::string> wanted = {"click 640,300", "click 100,80", "key Backspace",
                                           "key Backspace", "click 100,80", "type Zed",
                                           "key Tab",       "begin 2 5,6",  "end 2"};
  EXPECT_EQ(target.input, wanted);
  // The callback must fire once per command, in script order, however many inputs the command
  // needs.
  EXPECT_EQ(started, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  // Nine inputs take a frame each, the 0.25 s wait ends in the fourth frame of 0.1 s after it
  // began, and the last frame reports the end.
  EXPECT_EQ(frames, 13);
}

TEST(ScriptRunner, TapHoldAndDragTouchHudElementsOverSeveralFrames) {
  FakeTarget target;
  target.hud["Fire button icon"] = {1150, 560};
  target.hud["Moviment Button"] = {160, 560};
  // The last number of `hold` and `drag` is the finger; `tap` names none and gets finger 0. The
  // drag goes 40 right and 80 up in 0.25 s: after 0.1 s it is 0.4 of the way, at 176,528, after
  // 0.2 s 0.8 of the way, at 192,496, and by 0.3 s it is held at its end, 200,480.
  ScriptRunner runner(ParseText("tap \"Fire button icon\"\nhold \"Fire button icon\" 0.25 3\n"
                                "drag \"Moviment Button\" 40 -80 0.25 1\n"),
                      "s.txt", target);
  RunFrames(runner, target, 30);
  EXPECT_EQ(runner.GetStatus(), ScriptRunner::Status::Done) << runner.Error();
  const std::vector<std::string> wanted = {"begin 0 1150,560", "end 0",  // the tap: lifted the next frame
                                           "begin 3 1150,560", "end 3",  // lifted once 0.25 s have passed
                                           "begin 1 160,560",  "move 1 176,528", "move 1 192,496",
                                           "move 1 200,480",   "end 1"};  // the drag, evenly
  EXPECT_EQ(target.input, wanted);

  FakeTarget none;
  ScriptRunner missing(ParseText("tap \"Nothing\"\n"), "s.txt", none);
  RunFrames(missing, none, 3);
  EXPECT_EQ(missing.GetStatus(), ScriptRunner::Status::Failed);
  EXPECT_EQ(missing.Error(), "s.txt:1: tap: no HUD element \"Nothing\" is drawn");
  EXPECT_TRUE(none.input.empty());
}

TEST(ScriptRunner, WaitForSucceedsOnceShownAndEnabledOrTimesOut) {
  FakeTarget target;
  target.controls["Connect"] = {{1, 1}, false};
  // The star makes "Conn*" a prefix pattern that matches "Connect".
  ScriptRunner runner(ParseText("waitfor \"Conn*\" 2\npress \"Connect\"\nquit\n"), "s.txt", target);
  // Five frames are 0.5 s, well within the 2 s limit, so the runner must still be waiting and not
  // have failed.
  RunFrames(runner, target, 5);
  EXPECT_EQ(runner.GetStatus(), ScriptRunner::Status::Running);  // shown but disabled
  target.controls["Connect"].enabled = true;
  RunFrames(runner, target, 5);
  EXPECT_EQ(runner.GetStatus(), ScriptRunner::Status::Done);
  // `quit` ends in Done like a script that runs out of commands, but it also sets this flag; the
  // first test expects it unset.
  EXPECT_TRUE(runner.QuitRequested());
  EXPECT_EQ(target.input, std::vector<std::string>{"click 1,1"});

  FakeTarget empty;
  empty.controls["Main Menu"] = {{0, 0}, true};
  ScriptRunner late(ParseText("\nwaitfor \"Connect\" 1\n"), "s.txt", empty);
  RunFrames(late, empty, 30);
  EXPECT_EQ(late.GetStatus(), ScriptRunner::Status::Failed);
  EXPECT_EQ(late.Error().rfind("s.txt:2: waitfor: \"Connect\" was not shown and enabled within 1 s", 0), 0u)
      << late.Error();
  EXPECT_NE(late.Error().find("\"Main Menu\""), std::string::npos) << late.Error();
  // The clock stops in the failing frame, so this bounds how late the 1 s limit is noticed: two
  // frames at most.
  EXPECT_LE(empty.now, 1.25);
}

TEST(ScriptRunner, PressFailsOnMissingDisabledOrHiddenControls) {
  FakeTarget target;
  target.controls["Refresh"] = {{5, 5}, false};
  // The third value marks the control as out of view. It is enabled, so that alone must make the
  // press fail.
  target.controls["Room 40"] = {{0, 0}, true, false};
  ScriptRunner hidden(ParseText("press \"Room 4*\""), "s.txt", target);
  EXPECT_EQ(hidden.Update(), ScriptRunner::Status::Failed);
  EXPECT_EQ(hidden.Error(), "s.txt:1: press: \"Room 4*\" is out of view");
  ScriptRunner missing(ParseText("press \"Create\""), "s.txt", target);
  EXPECT_EQ(missing.Update(), ScriptRunner::Status::Failed);
  EXPECT_EQ(missing.Error(), "s.txt:1: press: no control shows \"Create\"; shown: \"Refresh\", \"Room 40\"");
  ScriptRunner disabled(ParseText("press \"Refresh\""), "s.txt", target);
  EXPECT_EQ(disabled.Update(), ScriptRunner::Status::Failed);
  EXPECT_EQ(disabled.Error(), "s.txt:1: press: \"Refresh\" is disabled");
  // The fake has no text fields, so field 2 does not exist.
  ScriptRunner field(ParseText("type 2 \"x\""), "s.txt", target);
  EXPECT_EQ(field.Update(), ScriptRunner::Status::Failed);
  // Checked once for all four runners, which share this target: a refused command must not leave
  // any input behind.
  EXPECT_TRUE(target.input.empty());
}

TEST(ScriptRunner, WaitSceneByNameOrIndex) {
  FakeTarget target;
  // The first command waits for a name, the second for an index, each with its own limit.
  ScriptRunner runner(ParseText("waitscene Harbour 3\nwaitscene 0 1\n"), "s.txt", target);
  RunFrames(runner, target, 5);
  EXPECT_EQ(runner.GetStatus(), ScriptRunner::Status::Running);
  target.scene = 1;
  target.sceneName = "Harbour";
  // The name now matches, so the runner moves on to the second command. The active scene stays 1,
  // so that wait for scene 0 can only time out.
  RunFrames(runner, target, 2);
  EXPECT_EQ(runner.GetStatus(), ScriptRunner::Status::Running);  // now waiting for scene 0
  RunFrames(runner, target, 20);
  EXPECT_EQ(runner.GetStatus(), ScriptRunner::Status::Failed);
  EXPECT_EQ(runner.Error().rfind("s.txt:2: waitscene: scene 0 was not loaded", 0), 0u) << runner.Error();
}

TEST(ScriptRunner, WaitPlayersCountsTheRoom) {
  FakeTarget target;
  ScriptRunner runner(ParseText("waitplayers 2 1.5\n"), "s.txt", target);
  RunFrames(runner, target, 5);
  EXPECT_EQ(runner.GetStatus(), ScriptRunner::Status::Running);
  target.players = 2;
  RunFrames(runner, target, 2);
  EXPECT_EQ(runner.GetStatus(), ScriptRunner::Status::Done);

  FakeTarget alone;
  alone.players = 1;
  ScriptRunner lonely(ParseText("waitplayers 3 1.5\n"), "s.txt", alone);
  RunFrames(lonely, alone, 30);
  // The message gives the count last seen, so a failed run shows how many players were there.
  EXPECT_EQ(lonely.Error(), "s.txt:1: waitplayers: the room did not have 3 players within 1.5 s (it has 1)");
}

TEST(ScriptRunner, ABotWalksTheSoldierToAPointAndTurnsItToAHeading) {
  FakeTarget target;
  // From the origin, (6, -8) lies at a heading of about 143 degrees, so the soldier first has to
  // turn by about 57. At 12 degrees a frame that takes at least five frames.
  target.soldier.heading = 200;
  ScriptRunner runner(ParseText("move 0.5 -1\nwalkto 6 -8 20\nface 90 5\n"), "s.txt", target);
  // `move` finishes at once and its stick value stays set while `walkto` waits for a soldier.
  RunFrames(runner, target, 5);
  EXPECT_EQ(target.stick, engine::Vec2(0.5f, -1));
  EXPECT_EQ(runner.GetStatus(), ScriptRunner::Status::Running);  // waits for the soldier to spawn
  target.hasSoldier = true;
  RunFrames(runner, target, 300);
  ASSERT_EQ(runner.GetStatus(), ScriptRunner::Status::Done) << runner.Error();
  // The z target is -8, hence the plus sign. The allowed distance of 0.4 is one full frame's walk.
  EXPECT_LT(std::hypot(target.soldier.position.x - 6, target.soldier.position.z + 8), 0.4f);
  // The fake's heading is summed up and not wrapped, so it is compared as an angle: 450 would be
  // as good as 90.
  EXPECT_NEAR(engine::math::DeltaAngle(target.soldier.heading, 90), 0, 0.5f);
  EXPECT_LE(target.mostTurn, 12);
  EXPECT_EQ(target.turn, 0);
  EXPECT_EQ(target.stick, engine::Vec2(0, 0));
}

TEST(ScriptRunner, ASoldierWaitsForAnotherNearAPointThenAimsAtItsChest) {
  FakeTarget target;
  target.hasSoldier = true;
  target.soldier.heading = 170;
  target.soldier.pitch = 20;
  ScriptRunner runner(ParseText("waitnear \"Ben\" 10 0 20\naimat \"Ben\" 5\n"), "s.txt", target);
  RunFrames(runner, target, 5);
  // This is 5 units from the awaited point (4 in x, 3 in z) and must not count as near; the later
  // position, 1 unit away, must.
  target.others["Ben"] = {14, 0, 3};  // shown, but still on the way
  RunFrames(runner, target, 5);
  EXPECT_EQ(target.turn, 0);  // still waiting
  target.others["Ben"] = {10, 0, -1};
  RunFrames(runner, target, 100);
  ASSERT_EQ(runner.GetStatus(), ScriptRunner::Status::Done) << runner.Error();
  // From the eye 1.6 up at the origin to the chest 1.25 up at (10, -1): right and a little down.
  const float heading = std::atan2(10.0f, -1.0f) * 57.29578f;
  // Positive pitch looks up. The chest is 0.35 below the eye at a distance of about 10.05, which
  // gives roughly -2 degrees, so from a pitch of 20 the soldier has to tilt down.
  const float pitch = std::atan2(-0.35f, std::hypot(10.0f, 1.0f)) * 57.29578f;
  EXPECT_NEAR(engine::math::DeltaAngle(target.soldier.heading, heading), 0, 0.5f);
  EXPECT_NEAR(target.soldier.pitch, pitch, 0.5f);
  EXPECT_LE(target.mostTurn, 12);
  EXPECT_EQ(target.turn, 0);
  EXPECT_EQ(target.tilt, 0);

  FakeTarget alone;
  alone.hasSoldier = true;
  ScriptRunner nobody(ParseText("aimat \"Cid\" 1\n"), "s.txt", alone);
  RunFrames(nobody, alone, 20);
  EXPECT_EQ(nobody.Error(), "s.txt:1: aimat: the soldier of \"Cid\" was not shown within 1 s");
  // Cid is shown now, but at (3, 4), 10 units from the awaited point. The error therefore differs
  // from the one above: it adds where the soldier is.
  alone.others["Cid"] = {3, 0, 4};
  ScriptRunner far(ParseText("waitnear \"Cid\" -3 -4 1\n"), "s.txt", alone);
  RunFrames(far, alone, 20);
  EXPECT_EQ(far.Error(),
            "s.txt:1: waitnear: the soldier of \"Cid\" was not shown near (-3, -4) within 1 s; it is at (3.00, 0.00, "
            "4.00)");
}

TEST(ScriptRunner, ASoldierThatDoesNotArriveOrDoesNotExistFailsTheScript) {
  FakeTarget nobody;
  // With no soldier at all the command still waits out its limit, and its message differs from
  // that of a soldier that does not arrive.
  ScriptRunner waiting(ParseText("walkto 1 1 2\n"), "s.txt", nobody);
  RunFrames(waiting, nobody, 40);
  EXPECT_EQ(waiting.Error(), "s.txt:1: walkto: there was no soldier to steer within 2 s");

  FakeTarget walled;
  walled.hasSoldier = true;
  walled.blocked = true;
  walled.soldier.position = {1, 2, 3};
  // The target is 9 units away straight along +x. The message names it as x and z, while the
  // soldier's position is given with all three coordinates.
  ScriptRunner stuck(ParseText("walkto 10 3 1.5\n"), "s.txt", walled);
  RunFrames(stuck, walled, 40);
  EXPECT_EQ(stuck.Error(),
            "s.txt:1: walkto: the soldier did not reach (10, 3) within 1.5 s; it is at (1.00, 2.00, 3.00)");
  EXPECT_EQ(walled.stick, engine::Vec2(0, 0));  // left at rest
}

}  // namespace
}  // namespace skarnhold
