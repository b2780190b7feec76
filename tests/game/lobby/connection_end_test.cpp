// The connection ends under a player: in a room the menu comes back and says why, with the way
// back to its main window; a refresh of the room list counts the players that are there.
#include <gtest/gtest.h>

#include "game/match/connection_end_text.h"
#include "game/settings/game_settings.h"
#include "lobby_fixture.h"
#include "net/package/network_client.h"
#include "net/relay/relay.h"
#include "net/testing/peer_rig.h"

namespace game::lobby_test {
namespace {

TEST(ConnectionEnd, LosingTheRelayInARoomReturnsToTheMenuSayingWhy) {
  struct Case {
    const char* name;
    void (*end)(net::testing::PeerRig&);
    double within;
    std::string_view text;
  };
  const Case cases[] = {
      {"shut down", [](net::testing::PeerRig& rig) { rig.GetRelay().Shutdown(); }, 1, menu_text::kServerClosing},
      {"gone silent", [](net::testing::PeerRig& rig) { rig.HaltRelay(); }, 15, menu_text::kConnectionLost},
  };
  for (const Case& c : cases) {
    MatchHarness match;
    Peer& ann = match.AddPeer(Named("Ann"));
    CreateRoom(match, ann, "Dockside", "TDM");
    ASSERT_TRUE(match.RunUntil([&] { return InMap(ann) && !ann.Net().MessagesPaused(); })) << c.name;
    match.Advance(1);

    c.end(match.Rig());
    ASSERT_TRUE(match.RunUntil([&] { return ann.SceneIndex() == 0 && ann.Shows(c.text); }, c.within)) << c.name;
    EXPECT_EQ(ann.Settings().errorText, c.text) << c.name;
    const engine::GuiDrawCommand* shown = ann.Control(c.text);
    ASSERT_NE(shown, nullptr) << c.name;
    EXPECT_EQ(shown->tint, (engine::Color{1, 0, 0, 1})) << c.name;
    EXPECT_FALSE(ann.Shows("Play Now")) << c.name;
    ASSERT_TRUE(match.PressAndRun(ann, "Main Menu")) << c.name;
    EXPECT_TRUE(ann.CanPress("Play Now")) << c.name;
    EXPECT_TRUE(ann.Settings().errorText.empty()) << c.name;
  }
}

TEST(ConnectionEnd, LeavingARoomOnPurposeShowsNoError) {
  MatchHarness match;
  Peer& ann = match.AddPeer(Named("Ann"));
  CreateRoom(match, ann, "Dockside", "TDM");
  ASSERT_TRUE(match.RunUntil([&] { return InMap(ann) && !ann.Net().MessagesPaused(); }));
  ann.Net().Disconnect();
  ASSERT_TRUE(match.RunUntil([&] { return ann.SceneIndex() == 0 && ann.Shows("Play Now"); }, 2));
  EXPECT_TRUE(ann.Settings().errorText.empty());
}

TEST(ConnectionEnd, EveryCodeHasWordsForThePlayer) {
  struct Case {
    net::CloseReason reason;
    std::string_view disconnected, failed;
  };
  const Case cases[] = {
      {net::CloseReason::RelayClosing, menu_text::kServerClosing, menu_text::kServerClosing},
      {net::CloseReason::VersionMismatch, menu_text::kVersionMismatch, menu_text::kVersionMismatch},
      {net::CloseReason::RelayFull, menu_text::kServerFull, menu_text::kServerFull},
      {net::CloseReason::Flooding, menu_text::kTooManyMessages, menu_text::kTooManyMessages},
      {net::CloseReason::Timeout, menu_text::kConnectionLost, menu_text::kConnectionProblem},
      {net::CloseReason::LinkLost, menu_text::kConnectionLost, menu_text::kConnectionProblem},
      {net::CloseReason::Refused, menu_text::kConnectionProblem, menu_text::kConnectionProblem},
      {static_cast<net::CloseReason>(4999), menu_text::kConnectionProblem, menu_text::kConnectionProblem},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DisconnectedText(c.reason), c.disconnected) << static_cast<unsigned>(c.reason);
    EXPECT_EQ(ConnectionFailedText(c.reason), c.failed) << static_cast<unsigned>(c.reason);
  }
}

// Three players in the lobby; one refreshes twice. The title must count three, not one more for
// a connection the relay still holds.
TEST(ConnectionEnd, ARefreshCountsThePlayersThatAreThere) {
  MatchHarness match;
  Peer& ann = match.AddPeer(Named("Ann"));
  Peer& bob = match.AddPeer(Named("Bob"));
  Peer& cid = match.AddPeer(Named("Cid"));
  for (Peer* p : {&ann, &bob, &cid}) OpenBrowser(match, *p);
  for (int refresh = 0; refresh < 2; ++refresh) {
    ASSERT_TRUE(match.PressAndRun(cid, "Refresh"));
    ASSERT_TRUE(match.RunUntil([&] { return !Menu(cid).refreshingRooms; }, 10));
    match.Frames(1);
    EXPECT_EQ(Menu(cid).totalPlayers, 3) << refresh;
    EXPECT_TRUE(cid.Shows("Browse Rooms - 3 players*")) << refresh;
  }
  EXPECT_EQ(match.Rig().GetRelay().Stats().connections, 3u);
}

}  // namespace
}  // namespace game::lobby_test
