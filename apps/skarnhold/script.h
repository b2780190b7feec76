#pragma once
// The headless driver's script: one command per line, '#' starts a comment.
//
//   wait SECONDS                      let game time pass
//   press "LABEL"                     click the centre of the control showing LABEL (fails when
//                                     there is none or it is disabled)
//   click X Y                         click at a screen point (pixels from the top-left)
//   type N "TEXT"                     focus the N-th text field (from 1, in drawing order), type TEXT
//   clear N                           focus the N-th text field and erase its text
//   key NAME                          tap a key for one frame (Return, Tab, Escape, A, Space ...)
//   touch begin|move FINGER X Y       begin or move a touch (pixels from the top-left)
//   touch end FINGER                  lift a finger
//   tap "NAME" [FINGER]               touch the centre of the HUD element NAME and lift the finger
//                                     in the next frame (FINGER defaults to 0)
//   hold "NAME" SECONDS [FINGER]      touch it, and lift the finger after SECONDS
//   drag "NAME" DX DY SECONDS [FINGER]  touch it and move the finger evenly by DX, DY pixels
//                                     (y down) over SECONDS, then lift it
//   waitfor "LABEL" [SECONDS]         wait until a control showing LABEL is drawn and enabled
//                                     (default 30 s); fails the script when the time runs out
//   waitscene NAME|INDEX [SECONDS]    wait until that scene is the active one (default 30 s)
//   waitplayers N [SECONDS]           wait until the room this peer is in has N players or more
//                                     (default 30 s)
//   move X Y                          hold the stick of the shared input record: strafe X and
//                                     forward Y, each -1..1, until the next move
//   walkto X Z [SECONDS]              the local soldier turns towards the map point (X, Z) and
//                                     walks there, then stands (default 30 s, which also covers
//                                     waiting for it to spawn); fails when it has not arrived
//   face DEGREES [SECONDS]            the local soldier turns to that heading about world up (0
//                                     faces +z, 90 faces +x; default 30 s)
//   waitnear "NAME" X Z [SECONDS]     wait until this peer shows the living soldier of the player
//                                     called NAME within 1.5 units of the map point (X, Z)
//                                     (default 30 s)
//   aimat "NAME" [SECONDS]            the local soldier turns its view (heading and pitch) to the
//                                     chest of the living soldier of the player called NAME, as
//                                     this peer shows it (default 30 s, which also covers waiting
//                                     for both soldiers)
//   quit                              stop the run, successfully
//
// A LABEL ending in '*' matches every text that starts with what comes before it. Strings take
// \" and \\ escapes.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/input.h"
#include "engine/math/types.h"

namespace skarnhold {

struct ScriptCommand {
  enum class Kind {
    Wait,
    Press,
    Click,
    Type,
    Clear,
    Key,
    TouchBegin,
    TouchMove,
    TouchEnd,
    Tap,
    Hold,
    Drag,
    WaitFor,
    WaitScene,
    WaitPlayers,
    Move,
    WalkTo,
    Face,
    WaitNear,
    AimAt,
    Quit
  };
  Kind kind = Kind::Wait;
  int line = 0;
  double seconds = 0;  // wait; time-out of waitfor and waitscene; length of a hold or drag
  std::string text;  // label, typed text, scene name, HUD element or player name
  int number = -1;  // text field (from 1), finger id, scene build index (-1: by name), players
  engine::Vec2 point{0, 0};  // screen point; stick of move; map point (x, z) of walkto and waitnear; heading of face in
                             // x; a touch's point, or a drag's distance
  engine::Key key = engine::Key::None;
};

struct Script {
  std::vector<ScriptCommand> commands;
};

// Parses a whole script; on a bad line returns nothing and sets `error` to
// "<what>:<line>: <problem>".
std::optional<Script> ParseScript(std::string_view text, std::string_view what, std::string* error);

std::string_view CommandName(ScriptCommand::Kind kind);

}  // namespace skarnhold
