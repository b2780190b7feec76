#pragma once
// Writes what happens in the room to the headless driver's trace: every activity-feed entry
// ("feed": left, middle and right texts and the colours as hex digits) and every chat message a
// peer keeps ("chat": sender, text, team marker), and each spawn of the local soldier ("spawn":
// team and spawn point).

namespace engine {
class Engine;
}

namespace skarnhold {

class TraceWriter;

// Subscribes to the engine's room events for as long as `trace` lives.
void TraceRoomEvents(engine::Engine& engine, TraceWriter& trace);

}  // namespace skarnhold
