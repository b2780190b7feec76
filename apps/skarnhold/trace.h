#pragma once
// The headless driver's trace: one JSON object per line, each with the game time "t" (seconds)
// and the "frame" it was written in, and a "type":
//   start   the run's "seed" (text) and where it came from, "seedFrom": "option" or "entropy"
//   gui     the controls of a GUI pass, written whenever they differ from the last ones written
//   scene   a scene load: build "index" and "name"
//   room    changed room properties ("props"), removed keys as null; on joining, the room's
//           name ("joined"), its "players" and this peer's own player ("me": "actor", "name")
//   player  changed properties of a player ("actor", "name", "props")
//   log     a log line ("level", "text")
//   script  a script command started ("line", "command", "text")
//   feed, chat, spawn  activity-feed entries, chat messages, spawns of the local soldier
//   soldier the local soldier's "position", "heading" and movement "state", ten times a second
//   hud     the HUD's texts that changed (apps/skarnhold/hud_trace.h)
//   touch   the touch controls' input values that changed
//   shot, hit, kill, cash, purchase, deathcam  the match as an analyst needs it
//           (apps/skarnhold/match_trace.h)
//   end     the run ended ("ok", "reason")
#include <cstdint>
#include <iosfwd>
#include <string_view>

#include "engine/core/data.h"

namespace skarnhold {

class TraceWriter {
 public:
  // Writes to `out`, or nowhere when it is null.
  explicit TraceWriter(std::ostream* out) : out_(out) {}

  // Adds "t", "frame" and "type" in front of `fields` and writes the line.
  void Write(double time, std::int64_t frame, std::string_view type, engine::Data::Table fields);
  bool Enabled() const { return out_ != nullptr; }

  // Time rounded to milliseconds, so traces of equal runs compare equal as text.
  static double RoundTime(double seconds);

 private:
  std::ostream* out_;
};

}  // namespace skarnhold
