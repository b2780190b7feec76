#pragma once
// Writes the local soldier to the headless driver's trace at a fixed rate of game time while it
// lives ("soldier": `position` [x, y, z] in map units, `heading` in degrees about world up, and
// the controller's `state`: 0 walking, 1 slow walking, 2 crouching, 3 airborne, 4 climbing), so a
// run shows where the soldier went and how; and, as "copy" entries, where other players'
// soldiers are shown (`owner` actor number, `position`). Every entry carries the network's
// `serverTime`, which all peers share, so runs of several clients line up.
#include <cstdint>

namespace engine {
class Engine;
}

namespace skarnhold {

class TraceWriter;

class SoldierTrace {
 public:
  static constexpr double kInterval = 0.1;  // game seconds between entries

  SoldierTrace(engine::Engine& engine, TraceWriter& trace) : engine_(engine), trace_(trace) {}

  // Called after every frame: writes an entry when one is due and there is a soldier.
  void AfterFrame();

 private:
  engine::Engine& engine_;
  TraceWriter& trace_;
  double next_ = 0;
};

}  // namespace skarnhold
