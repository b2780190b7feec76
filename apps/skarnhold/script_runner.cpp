/*
 * Plays a parsed script against a ScriptTarget, a step at a time. Update picks the current command
 * and hands it to Execute, which returns true once the command is finished and false while it
 * needs another frame or has failed. Commands that last several frames keep their place in `step_`
 * and their time limit in `deadline_`, both set afresh for each command that uses them. Failures
 * go through Fail, which records the message and changes the status, and that stops the loop for
 * good.
 */
#include "apps/skarnhold/script_runner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/math/mathf.h"

namespace skarnhold {
namespace {

// "1.5 s", "30 s": as a script would write it.
std::string Seconds(double s) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g s", s);
  return buffer;
}

}  // namespace
namespace {

// Keeps the error for a missing label readable on a screen full of controls.
constexpr int kMaxLabelsInError = 20;

// How a bot steers: it turns at most this far a frame, walks only while the goal lies within the
// cone ahead, slows down within the last units and stops once this close.
constexpr float kMostTurnPerFrame = 12;
// Degrees to either side. Outside it the soldier turns on the spot, so it does not walk off in a
// wrong direction.
constexpr float kWalkCone = 25;
constexpr float kSlowDownDistance = 2;
constexpr float kSlowestWalk = 0.2f;
// In map units, where kArrivedHeading is in degrees.
constexpr float kArrivedDistance = 0.4f;
constexpr float kArrivedHeading = 0.5f;
// Aimed: the chest this high above the feet, within this many degrees each way.
constexpr float kChestHeight = 1.25f;
constexpr float kAimedDegrees = 0.5f;
constexpr float kNearDistance = 1.5f;

// Prints 90 as "90", where std::to_string would give "90.000000".
std::string Number(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}

std::string Place(engine::Vec3 p) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
  return buffer;
}

}  // namespace

ScriptRunner::ScriptRunner(Script script, std::string what, ScriptTarget& target, CommandListener listener)
    : script_(std::move(script)), what_(std::move(what)), target_(target), listener_(std::move(listener)) {}

// Once the status is Done or Failed, further calls return it and do nothing else.
ScriptRunner::Status ScriptRunner::Update() {
  // Instant commands (waits that are already over) chain within the frame; a command that
  // injects input ends the frame's work, so that its effect is seen before the next one.
  while (status_ == Status::Running) {
    // An empty script is therefore Done at the first call.
    if (next_ >= script_.commands.size()) {
      status_ = Status::Done;
      break;
    }
    const ScriptCommand& cmd = script_.commands[next_];
    // Runs once per command, before its first Execute, so the listener hears of a command even if
    // it then fails. Commands count on `step_` being 0 at their first call.
    if (!started_) {
      started_ = true;
      step_ = 0;
      if (listener_) listener_(cmd);
    }
    using Kind = ScriptCommand::Kind;
    // With `wait 0`, `press "A"` and `press "B"`, the first two run in one frame and the third in
    // the next. A new Kind counts as injecting unless it is listed here.
    const bool injects = cmd.kind != Kind::Wait && cmd.kind != Kind::WaitFor && cmd.kind != Kind::WaitScene &&
                         cmd.kind != Kind::WaitPlayers && cmd.kind != Kind::Quit;
    // The same command runs again at the next Update, with `step_` kept.
    if (!Execute(cmd)) break;
    // A quit returns true but has already set Done, which must not be followed by another command.
    if (status_ != Status::Running) break;
    ++next_;
    started_ = false;
    if (injects) break;
  }
  return status_;
}

bool ScriptRunner::Execute(const ScriptCommand& cmd) {
  using Kind = ScriptCommand::Kind;
  const double now = target_.Now();
  switch (cmd.kind) {
    case Kind::Wait:
      // The limit is fixed at the first call and counts from when the command starts, not from the
      // start of the script.
      if (step_ == 0) {
        deadline_ = now + cmd.seconds;
        step_ = 1;
      }
      return now >= deadline_;
    case Kind::Press: {
      ScriptTarget::Control control;
      if (!target_.FindControl(cmd.text, control)) {
        Fail(cmd, "no control shows \"" + cmd.text + "\"; shown: " + ShownSummary());
        return false;
      }
      if (!control.enabled) {
        Fail(cmd, "\"" + cmd.text + "\" is disabled");
        return false;
      }
      if (!control.visible) {
        Fail(cmd, "\"" + cmd.text + "\" is out of view");
        return false;
      }
      target_.Click(control.centre);
      return true;
    }
    case Kind::Click: target_.Click(cmd.point); return true;
    case Kind::Type:
    case Kind::Clear: {
      if (step_ == 0) {
        engine::Vec2 centre;
        std::string text;
        if (!target_.FindTextField(cmd.number, centre, text)) {
          Fail(cmd, "there is no text field number " + std::to_string(cmd.number));
          return false;
        }
        target_.Click(centre);
        // Counted before the click, one Backspace for each unit of size(). A field holding "abc"
        // is clicked in one frame and emptied over the next three, as a single key tap is sent per
        // frame.
        pendingBackspaces_ = static_cast<int>(text.size());
        step_ = 1;
        return false;  // the field takes focus in the next frame
      }
      if (cmd.kind == Kind::Type) {
        target_.Type(cmd.text);
        return true;
      }
      // Reached with 0 only when the field was empty from the start.
      if (pendingBackspaces_ <= 0) return true;
      --pendingBackspaces_;
      target_.TapKey(engine::Key::Backspace);
      return pendingBackspaces_ == 0;
    }
    case Kind::Key: target_.TapKey(cmd.key); return true;
    case Kind::TouchBegin: target_.BeginTouch(cmd.number, cmd.point); return true;
    case Kind::TouchMove: target_.MoveTouch(cmd.number, cmd.point); return true;
    case Kind::TouchEnd: target_.EndTouch(cmd.number); return true;
    case Kind::Tap:
    case Kind::Hold:
    case Kind::Drag: return Gesture(cmd, now);
    case Kind::WaitFor: {
      if (step_ == 0) {
        deadline_ = now + cmd.seconds;
        step_ = 1;
      }
      ScriptTarget::Control control;
      // Tested before the time limit, so a control that appears in the very frame the time runs
      // out still counts. A control that is shown but disabled keeps the wait going.
      if (target_.FindControl(cmd.text, control) && control.enabled) return true;
      if (now >= deadline_) {
        Fail(cmd, "\"" + cmd.text + "\" was not shown and enabled within " + Seconds(cmd.seconds) +
                      "; shown: " + ShownSummary());
      }
      return false;
    }
    case Kind::WaitScene: {
      if (step_ == 0) {
        deadline_ = now + cmd.seconds;
        step_ = 1;
      }
      const bool there =
          cmd.number >= 0 ? target_.ActiveSceneIndex() == cmd.number : target_.ActiveSceneName() == cmd.text;
      if (there) return true;
      if (now >= deadline_) {
        Fail(cmd, "scene " + (cmd.number >= 0 ? std::to_string(cmd.number) : "\"" + cmd.text + "\"") +
                      " was not loaded within " + Seconds(cmd.seconds) + "; active: " +
                      std::to_string(target_.ActiveSceneIndex()) + " \"" + target_.ActiveSceneName() + "\"");
      }
      return false;
    }
    case Kind::WaitPlayers: {
      if (step_ == 0) {
        deadline_ = now + cmd.seconds;
        step_ = 1;
      }
      if (target_.RoomPlayerCount() >= cmd.number) return true;
      if (now >= deadline_) {
        Fail(cmd, "the room did not have " + std::to_string(cmd.number) + " players within " + Seconds(cmd.seconds) +
                      " (it has " + std::to_string(target_.RoomPlayerCount()) + ")");
      }
      return false;
    }
    case Kind::Move: target_.SetStick(cmd.point); return true;
    case Kind::WalkTo:
    case Kind::Face: {
      if (step_ == 0) {
        deadline_ = now + cmd.seconds;
        step_ = 1;
      }
      // Tried before the time limit, so arriving in the last frame is a success.
      if (Steer(cmd)) return true;
      if (now >= deadline_) {
        // Lets go of the controls, since Steer may have left the soldier walking or turning in the
        // frame before.
        target_.SetStick({0, 0});
        target_.SetTurn(0, 0);
        ScriptTarget::Soldier soldier;
        // Tells a soldier that is not there from one that is there but did not get to its goal.
        if (!target_.LocalSoldier(soldier)) {
          Fail(cmd, "there was no soldier to steer within " + Seconds(cmd.seconds));
        } else if (cmd.kind == Kind::WalkTo) {
          Fail(cmd, "the soldier did not reach (" + Number(cmd.point.x) + ", " + Number(cmd.point.y) + ") within " +
                        Seconds(cmd.seconds) + "; it is at " + Place(soldier.position));
        } else {
          Fail(cmd, "the soldier did not turn to " + Number(cmd.point.x) + " within " + Seconds(cmd.seconds) +
                        "; it faces " + Number(soldier.heading));
        }
      }
      return false;
    }
    case Kind::WaitNear:
    case Kind::AimAt: return SoldierCommand(cmd, now);
    case Kind::Quit:
      // Done is also the status when the commands run out; this flag tells the two ends apart.
      quit_ = true;
      status_ = Status::Done;
      return true;
  }
  return true;
}

// Sends one frame's worth of turn and stick, and returns true once the goal is reached. Without a
// local soldier it returns false and sends nothing, so the command waits for the spawn until its
// time limit.
bool ScriptRunner::Steer(const ScriptCommand& cmd) {
  ScriptTarget::Soldier soldier;
  if (!target_.LocalSoldier(soldier)) return false;
  float heading = cmd.point.x;
  float distance = 0;
  if (cmd.kind == ScriptCommand::Kind::WalkTo) {
    const float dx = cmd.point.x - soldier.position.x;
    // The map's z is stored in the y of the two-part point.
    const float dz = cmd.point.y - soldier.position.z;
    distance = std::hypot(dx, dz);
    // The x difference goes first so that 0 faces +z: a goal 3 units away along +x gives atan2(3,
    // 0), which is 90 degrees.
    heading = std::atan2(dx, dz) * engine::math::kRad2Deg;
  }
  const float turn = engine::math::DeltaAngle(soldier.heading, heading);
  const bool arrived =
      cmd.kind == ScriptCommand::Kind::WalkTo ? distance < kArrivedDistance : std::fabs(turn) < kArrivedHeading;
  if (arrived) {
    target_.SetStick({0, 0});
    target_.SetTurn(0, 0);
    return true;
  }
  target_.SetTurn(std::clamp(turn, -kMostTurnPerFrame, kMostTurnPerFrame), 0);
  const bool ahead = cmd.kind == ScriptCommand::Kind::WalkTo && std::fabs(turn) < kWalkCone;
  // Full stick from 2 units away, half at 1 unit. The floor of 0.2 is just what 0.4 / 2 gives at
  // the arrival distance, so it starts to matter if either distance constant changes.
  target_.SetStick({0, ahead ? std::clamp(distance / kSlowDownDistance, kSlowestWalk, 1.0f) : 0.0f});
  return false;
}

// Turns the view one step towards the chest and returns true only when heading and pitch are both
// close enough. While either soldier is missing it stops the turn and keeps waiting.
bool ScriptRunner::Aim(const ScriptCommand& cmd) {
  ScriptTarget::Soldier soldier;
  engine::Vec3 feet;
  if (!target_.LocalSoldier(soldier) || !target_.ShownSoldier(cmd.text, feet)) {
    target_.SetTurn(0, 0);
    return false;
  }
  // Measured from the eye, not the feet, so the pitch is right when the two stand at different
  // heights.
  const engine::Vec3 to = feet + engine::Vec3(0, kChestHeight, 0) - soldier.eye;
  const float heading = std::atan2(to.x, to.z) * engine::math::kRad2Deg;
  // Positive upwards: a chest 5 units away and 5 units above the eye gives 45 degrees.
  const float pitch = std::atan2(to.y, std::hypot(to.x, to.z)) * engine::math::kRad2Deg;
  const float turn = engine::math::DeltaAngle(soldier.heading, heading);
  const float tilt = pitch - soldier.pitch;
  if (std::fabs(turn) < kAimedDegrees && std::fabs(tilt) < kAimedDegrees) {
    target_.SetTurn(0, 0);
    return true;
  }
  target_.SetTurn(std::clamp(turn, -kMostTurnPerFrame, kMostTurnPerFrame),
                  std::clamp(tilt, -kMostTurnPerFrame, kMostTurnPerFrame));
  return false;
}

bool ScriptRunner::SoldierCommand(const ScriptCommand& cmd, double now) {
  using Kind = ScriptCommand::Kind;
  if (step_ == 0) {
    deadline_ = now + cmd.seconds;
    step_ = 1;
  }
  engine::Vec3 feet;
  const bool shown = target_.ShownSoldier(cmd.text, feet);
  // Only x and z count, so a soldier on another floor can be near. Offsets of 1 and 1 give about
  // 1.41 and pass; 1.2 and 1.2 give about 1.70 and do not. Aim is called for aimat alone, so
  // waitnear leaves the view as it is while it waits.
  if (cmd.kind == Kind::WaitNear ? shown && std::hypot(feet.x - cmd.point.x, feet.z - cmd.point.y) < kNearDistance
                                 : Aim(cmd))
    return true;
  if (now < deadline_) return false;
  target_.SetTurn(0, 0);
  ScriptTarget::Soldier soldier;
  const std::string whose = "the soldier of \"" + cmd.text + "\"";
  if (!shown) Fail(cmd, whose + " was not shown within " + Seconds(cmd.seconds));
  else if (cmd.kind == Kind::WaitNear)
    Fail(cmd, whose + " was not shown near (" + Number(cmd.point.x) + ", " + Number(cmd.point.y) + ") within " +
                  Seconds(cmd.seconds) + "; it is at " + Place(feet));
  else if (!target_.LocalSoldier(soldier)) Fail(cmd, "there was no soldier to aim within " + Seconds(cmd.seconds));
  else Fail(cmd, "the view did not turn to " + whose + " within " + Seconds(cmd.seconds));
  return false;
}

// Touch down, optional movement and lifting happen in separate calls, so a tap lasts from one
// frame to the next. A missing HUD element fails at once, without waiting for it.
bool ScriptRunner::Gesture(const ScriptCommand& cmd, double now) {
  using Kind = ScriptCommand::Kind;
  if (step_ == 0) {
    if (!target_.FindHudElement(cmd.text, touchedAt_)) {
      Fail(cmd, "no HUD element \"" + cmd.text + "\" is drawn");
      return false;
    }
    target_.BeginTouch(cmd.number, touchedAt_);
    startedAt_ = now;
    step_ = 1;
    return false;
  }
  if (step_ == 1 && cmd.kind == Kind::Drag) {
    // Share of the drag that is over, capped at 1. A drag of 100 pixels over 1 s stands at 25
    // after 0.25 s; one of 0 s goes the whole way in its first move.
    const double done = cmd.seconds > 0 ? std::min(1.0, (now - startedAt_) / cmd.seconds) : 1.0;
    // Worked out from the first point each time, so rounding does not add up and the last move
    // ends exactly one full distance away.
    target_.MoveTouch(cmd.number, touchedAt_ + cmd.point * static_cast<float>(done));
    // The finger is lifted a frame later, so the end point is seen while it is still down.
    if (done >= 1) step_ = 2;
    return false;
  }
  if (cmd.kind == Kind::Hold && now - startedAt_ < cmd.seconds) return false;
  target_.EndTouch(cmd.number);
  return true;
}

// Only records the failure; the caller still has to return false. The message has the form
// `<what>:<line>: <command>: <problem>`.
void ScriptRunner::Fail(const ScriptCommand& cmd, std::string problem) {
  status_ = Status::Failed;
  error_ = what_ + ":" + std::to_string(cmd.line) + ": " + std::string(CommandName(cmd.kind)) + ": " + problem;
}

std::string ScriptRunner::ShownSummary() const {
  std::string out;
  int count = 0;
  for (const std::string& label : target_.ShownLabels()) {
    if (label.empty()) continue;
    // Empty labels are skipped before counting. Twenty labels are listed in full; a twenty-first
    // becomes the dots.
    if (count++ == kMaxLabelsInError) {
      out += ", ...";
      break;
    }
    if (!out.empty()) out += ", ";
    out += '"' + label + '"';
  }
  return out.empty() ? "nothing" : out;
}

}  // namespace skarnhold
