/*
 * Turns the room's events into trace lines by adding one handler each to the feed, chat and spawn
 * lists of RoomEvents. The handlers stamp their lines with the game time and frame count at the
 * moment the event fires. They hold `engine` and `trace` by reference, so both must still exist
 * whenever an event fires.
 */
#include "apps/skarnhold/room_trace.h"

#include "apps/skarnhold/trace.h"
#include "engine/core/engine.h"
#include "game/match/action_feed.h"
#include "game/match/room_events.h"
#include "game/settings/game_settings.h"
#include "game/windows/chat_messages.h"

namespace skarnhold {

// Calling this twice for one engine adds the handlers again, and an event is then written twice.
void TraceRoomEvents(engine::Engine& engine, TraceWriter& trace) {
  game::RoomEvents& events = engine.Get<game::RoomEvents>();
  events.onFeedEntry.push_back([&engine, &trace](const game::ActionReport& r) {
    trace.Write(engine.GetTime().time, engine.GetTime().frameCount, "feed",
                {{"left", r.leftText},
                 {"middle", r.middleText},
                 {"right", r.rightText},
                 {"leftColor", game::GameSettings::ColorToHex(r.leftTextColor)},
                 {"rightColor", game::GameSettings::ColorToHex(r.rightTextColor)}});
  });
  events.onChatMessage.push_back([&engine, &trace](const game::ChatMessage& m) {
    trace.Write(engine.GetTime().time, engine.GetTime().frameCount, "chat",
                {{"sender", m.senderName},
                 {"text", m.text},
                 {"team", m.isTeamChat},
                 {"color", game::GameSettings::ColorToHex(m.senderTeamColor)}});
  });
  events.onSpawn.push_back([&engine, &trace](int team, const std::string& point) {
    trace.Write(engine.GetTime().time, engine.GetTime().frameCount, "spawn", {{"team", team}, {"point", point}});
  });
}

}  // namespace skarnhold
