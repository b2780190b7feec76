#pragma once
// Runs a script against one peer, one step per frame. Commands that inject input take effect in
// the next frame, so the runner issues at most one of them per frame; waits span frames.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/skarnhold/script.h"

namespace skarnhold {

// What the runner needs from the peer it drives. Points are screen pixels from the top-left.
class ScriptTarget {
 public:
  virtual ~ScriptTarget() = default;
  virtual double Now() const = 0;  // game seconds
  // Texts of the controls drawn in the last frame, in drawing order.
  virtual std::vector<std::string> ShownLabels() const = 0;
  struct Control {
    engine::Vec2 centre{0, 0};  // of its visible part
    bool enabled = true;
    bool visible = true;  // false: clipped away entirely, so it cannot be pressed
  };
  // The control of the last frame whose text matches that a player would reach for (see
  // engine::gui_automation::Find); false when none does.
  virtual bool FindControl(std::string_view label, Control& control) const = 0;
  // Centre and current text of the n-th text field (from 1) of the last frame.
  virtual bool FindTextField(int n, engine::Vec2& centre, std::string& text) const = 0;
  virtual void Click(engine::Vec2 point) = 0;
  virtual void Type(std::string_view text) = 0;
  virtual void TapKey(engine::Key key) = 0;
  // The centre of the HUD element called `name` as drawn in the last frame (the topmost of that
  // name); false when none is drawn.
  virtual bool FindHudElement(std::string_view name, engine::Vec2& centre) const = 0;
  virtual void BeginTouch(int finger, engine::Vec2 point) = 0;
  virtual void MoveTouch(int finger, engine::Vec2 point) = 0;
  virtual void EndTouch(int finger) = 0;
  // Players in the room this peer is in; 0 outside a room.
  virtual int RoomPlayerCount() const = 0;
  virtual int ActiveSceneIndex() const = 0;
  virtual std::string ActiveSceneName() const = 0;

  // --- the local soldier, driven through the shared input record as a bot drives it ---
  struct Soldier {
    engine::Vec3 position{0, 0, 0};
    float heading = 0;  // degrees about world up: 0 faces +z, 90 faces +x
    float pitch = 0;  // of the view, degrees up
    engine::Vec3 eye{0, 0, 0};  // where the view is
  };
  // False while this peer has no soldier of its own.
  virtual bool LocalSoldier(Soldier& soldier) const = 0;
  // Where this peer shows the feet of the living soldier of another player called `player`;
  // false when it shows none.
  virtual bool ShownSoldier(std::string_view player, engine::Vec3& feet) const = 0;
  // The stick (strafe, forward; each -1..1), held until set again.
  virtual void SetStick(engine::Vec2 stick) = 0;
  // The view turns by this many degrees (heading, and pitch upwards) in each following frame
  // until set again.
  virtual void SetTurn(float degreesPerFrame, float pitchDegreesPerFrame) = 0;
};

class ScriptRunner {
 public:
  enum class Status { Running, Done, Failed };
  // Told about each command as it starts (the trace listens here).
  using CommandListener = std::function<void(const ScriptCommand&)>;

  ScriptRunner(Script script, std::string what, ScriptTarget& target, CommandListener listener = {});

  // Called once per frame, after the frame ran.
  Status Update();
  Status GetStatus() const { return status_; }
  // "<what>:<line>: <problem>" once failed.
  const std::string& Error() const { return error_; }
  // True once a quit command ran (as opposed to running out of commands).
  bool QuitRequested() const { return quit_; }

 private:
  // Runs the current command as far as it goes this frame; true when it finished.
  bool Execute(const ScriptCommand& cmd);
  // Tap, hold and drag on a HUD element: one touch over several frames.
  bool Gesture(const ScriptCommand& cmd, double now);
  void Fail(const ScriptCommand& cmd, std::string problem);
  // One frame of steering the local soldier to the command's point (walkto) or heading (face);
  // true once it is there, with the stick and the turn at rest.
  bool Steer(const ScriptCommand& cmd);
  // One frame of turning the view to another player's soldier; true once it is aimed at.
  bool Aim(const ScriptCommand& cmd);
  // Runs a command that steers or waits on the soldiers until it finishes or its time runs out.
  bool SoldierCommand(const ScriptCommand& cmd, double now);
  std::string ShownSummary() const;

  Script script_;
  std::string what_;
  ScriptTarget& target_;
  CommandListener listener_;
  Status status_ = Status::Running;
  std::string error_;
  bool quit_ = false;
  std::size_t next_ = 0;
  bool started_ = false;  // the current command has begun
  int step_ = 0;  // progress inside a multi-frame command
  double deadline_ = 0;
  double startedAt_ = 0;
  engine::Vec2 touchedAt_{0, 0};  // where a tap, hold or drag began
  int pendingBackspaces_ = 0;
};

}  // namespace skarnhold
