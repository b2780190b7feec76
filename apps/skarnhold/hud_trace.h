#pragma once
// Writes what the HUD shows to the headless driver's trace, after every frame: "hud" entries
// with the texts that changed since the last one (health, weapon and ammunition, cash and the
// amount being added, round time, the respawn, buy and refill prompts, the feed and chat lines),
// and "touch" entries with the shared input record's values that changed (movement and look
// deflection, the held and one-shot requests, the weapon slot count). A new HUD (a new map)
// writes everything once.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/data.h"
#include "engine/core/handle.h"

namespace engine {
class Engine;
}

namespace game {
class RoomUI;
}

namespace skarnhold {

class TraceWriter;

class HudTrace {
 public:
  HudTrace(engine::Engine& engine, TraceWriter& trace) : engine_(engine), trace_(trace) {}

  void Check();

 private:
  using Fields = std::vector<std::pair<std::string, engine::Data>>;
  // Writes the fields of `now` that differ from `last` (all when `last` is empty).
  void WriteChanges(std::string_view type, Fields now, Fields& last);

  engine::Engine& engine_;
  TraceWriter& trace_;
  engine::Ref<game::RoomUI> hud_;
  Fields lastHud_, lastTouch_;
};

}  // namespace skarnhold
