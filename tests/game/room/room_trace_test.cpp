// The headless driver's trace of the room: feed entries and chat messages as each peer keeps them.
#include "apps/skarnhold/room_trace.h"

#include <sstream>

#include "apps/skarnhold/trace.h"
#include "game/settings/properties.h"
#include "game/windows/multiplayer_chat.h"
#include "testing/match/room_fixture.h"

namespace game::testing {
namespace {

using RoomTraceTest = RoomFixture;

TEST_F(RoomTraceTest, FeedEntriesAndChatMessagesAreTraced) {
  engine::Engine& a = Join("Ann");
  engine::Engine& b = Join("Ben");
  std::ostringstream out;
  skarnhold::TraceWriter trace(&out);
  // Attached to Ben before anything happens, so the checks up to the next attachment see only what
  // his peer keeps.
  skarnhold::TraceRoomEvents(b, trace);
  Rc(a).PrepareRespawn(props::team::kB, true);
  Run(0.2);
  MultiplayerChat* chat = Rc(a).GetComponent<MultiplayerChat>();
  ASSERT_NE(chat, nullptr);
  chat->SendChat("Ann", "<i>hi</i>", 2, false);
  chat->SendChat("Ann", "team only", 2, true);  // Ben is a spectator: not his
  Run(0.2);
  const std::string text = out.str();
  EXPECT_NE(
      text.find(
          R"("type":"feed","left":"","middle":"Ann joined","right":"Militia","leftColor":"1DD9F2","rightColor":"53BF49")"),
      std::string::npos)
      << text;
  // The italic tags are gone from the traced text, and a message to everyone carries an empty
  // team.
  EXPECT_NE(text.find(R"("type":"chat","sender":"Ann","text":"hi","team":"")"), std::string::npos) << text;
  EXPECT_EQ(text.find("team only"), std::string::npos);
  // Ann's peer now feeds the same writer, in time for her own spawn.
  skarnhold::TraceRoomEvents(a, trace);
  Run(4.5);
  // The pattern stops before the index, as the map has TeamBSpawn0 and TeamBSpawn1 and either one
  // will do.
  EXPECT_NE(out.str().find(R"("type":"spawn","team":2,"point":"TeamBSpawn)"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace game::testing
