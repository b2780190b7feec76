// The connection ends under a player, or cannot be made: the menu says why, with the way back
// to its main window; a refresh of the room list counts the players that are there.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/match/connection_end_text.h"
#include "game/settings/game_settings.h"
#include "lobby_fixture.h"
#include "net/package/network_client.h"
#include "net/package/network_identity.h"
#include "net/relay/relay.h"
#include "net/testing/peer_rig.h"
#include "net/transport/transport.h"

namespace game::lobby_test {
namespace {

// A far side that takes a connection and closes it with `reason` when the hello comes, as a
// relay of another protocol does: before the handshake only the disconnect carries the code.
class RefusingRelay {
 public:
  // One above the rig's port, so this listener can stand beside the harness's own relay; a peer
  // reaches it through PeerOptions::relayPort.
  static constexpr std::uint16_t kPort = net::testing::LoopbackRig::kPort + 1;

  RefusingRelay(net::testing::PeerRig& rig, net::CloseReason reason)
      : listener_(rig.Network().Listen(kPort)), reason_(reason) {
    // The stepper captures `this`, so the rig must not step again once this object is destroyed.
    // The test declares it after the harness and runs no frames past its end.
    rig.AddStepper([this](double, double) { Step(); });
  }
  int Refused() const { return refused_; }

 private:
  // Takes one batch of transport events per rig step. The batch is emptied first, so that an event
  // of an earlier step is not answered and counted a second time.
  void Step() {
    events_.clear();
    listener_->Poll(events_);
    for (const net::TransportEvent& e : events_) {
      // A bare connection event is passed over: the refusal waits for the first message, so the
      // client already has an open transport when the reason arrives.
      if (e.kind != net::TransportEvent::Kind::Received) continue;
      listener_->Disconnect(e.peer, reason_);
      // Counts received messages, not connections; a client that tried again by itself would push
      // this past 1.
      ++refused_;
    }
    listener_->Flush();
  }

  std::unique_ptr<net::Transport> listener_;
  net::CloseReason reason_;
  std::vector<net::TransportEvent> events_;
  int refused_ = 0;
};

// Straight to the create-room form and "Create": a failed refresh shows nothing, the join
// routine shows what went wrong.
void CreateWithoutAList(MatchHarness& match, Peer& peer) {
  ASSERT_TRUE(match.RunUntilShown(peer, "Play Now", 1));
  // Setting the fields by hand skips the press on "Play Now", which would start a refresh first.
  Menu(peer).currentWindow = CurrentWindow::PlayNow;
  Menu(peer).createRoom = true;
  // The form has to be drawn before its "Create" button can be pressed.
  match.Frames(2);
  ASSERT_TRUE(match.PressAndRun(peer, "Create"));
}

// Waits up to 5 s for `text`, checks that it is red and replaces the main window, then leaves by
// "Main Menu", which must also clear the stored error. A failed ASSERT returns from this helper
// only, so the caller runs on; `name` tells in the output which case it was.
void ExpectErrorWithTheWayBack(MatchHarness& match, Peer& peer, std::string_view text, const char* name) {
  ASSERT_TRUE(match.RunUntilShown(peer, text, 5)) << name << "; errorText: " << peer.Settings().errorText;
  EXPECT_EQ(peer.Control(text)->tint, (engine::Color{1, 0, 0, 1})) << name;
  EXPECT_FALSE(peer.Shows("Play Now")) << name;
  ASSERT_TRUE(match.PressAndRun(peer, "Main Menu")) << name;
  EXPECT_TRUE(peer.CanPress("Play Now")) << name;
  EXPECT_TRUE(peer.Settings().errorText.empty()) << name;
}

// The full relay is tested with a real relay of one slot; the other reasons come from
// RefusingRelay, which can send whichever code a case asks for.
TEST(ConnectionEnd, ARefusedConnectionSaysWhy) {
  {
    net::RelayOptions oneSlot;
    oneSlot.maxConnections = 1;
    MatchHarness match(1, MatchHarness::kFrameSeconds, oneSlot);
    Peer& ann = match.AddPeer(Named("Ann"));
    Peer& bob = match.AddPeer(Named("Bob"));
    OpenBrowser(match, ann);  // holds the only slot
    CreateWithoutAList(match, bob);
    ExpectErrorWithTheWayBack(match, bob, menu_text::kServerFull, "relay full");
    EXPECT_FALSE(bob.Net().IsConnected());
    // The refusal must hit the newcomer and leave the player who holds the slot connected.
    EXPECT_TRUE(ann.Net().IsConnected());
  }
  struct Case {
    const char* name;
    net::CloseReason reason;
    std::string_view text;
  };
  const Case cases[] = {
      {"version mismatch", net::CloseReason::VersionMismatch, menu_text::kVersionMismatch},
      {"relay closing", net::CloseReason::RelayClosing, menu_text::kServerClosing},
      {"a code with no words of its own", net::CloseReason::UnexpectedMessage, menu_text::kConnectionProblem},
  };
  // Each case gets its own harness and relay, so the count of refusals starts at 0 and one attempt
  // must make it exactly 1.
  for (const Case& c : cases) {
    MatchHarness match;
    RefusingRelay relay(match.Rig(), c.reason);
    PeerOptions options;
    options.relayPort = RefusingRelay::kPort;
    Peer& ann = match.AddPeer(Named("Ann", options));
    CreateWithoutAList(match, ann);
    ExpectErrorWithTheWayBack(match, ann, c.text, c.name);
    EXPECT_EQ(relay.Refused(), 1) << c.name;
  }
}

TEST(ConnectionEnd, LosingTheRelayInARoomReturnsToTheMenuSayingWhy) {
  struct Case {
    const char* name;
    // The lambdas below capture nothing, which is what lets them convert to this plain function
    // pointer; they get all they need as arguments.
    void (*end)(MatchHarness&, Peer&);
    // Seconds allowed until the menu shows the text. A relay that shuts down or closes the peer is
    // noticed within 1 s, while mere silence has to run into a timeout first and gets 15 s.
    double within;
    std::string_view text;
  };
  const Case cases[] = {
      {"shut down", [](MatchHarness& match, Peer&) { match.Rig().GetRelay().Shutdown(); }, 1,
       menu_text::kServerClosing},
      {"gone silent", [](MatchHarness& match, Peer&) { match.Rig().HaltRelay(); }, 15, menu_text::kConnectionLost},
      // A peer that sends more calls than the relay allows (a fault of its own) is closed.
      {"flooding",
       [](MatchHarness&, Peer& ann) {
         net::NetworkIdentity* identity = ann.Find<net::NetworkIdentity>();
         ASSERT_NE(identity, nullptr);
         // No frame runs between the 2000 calls, so they reach the relay as one burst. Each call
         // must still be accepted on the sending side; it is the relay that ends the connection.
         for (int i = 0; i < 2000; ++i) ASSERT_TRUE(identity->Rpc("Unheard", net::RpcTarget::Others, i)) << i;
       },
       1, menu_text::kTooManyMessages},
  };
  for (const Case& c : cases) {
    MatchHarness match;
    Peer& ann = match.AddPeer(Named("Ann"));
    CreateRoom(match, ann, "Dockside", "TDM");
    // Being in the map scene is not enough: messages are still paused while the map is set up, and
    // the connection should end under a player who is really in the match.
    ASSERT_TRUE(match.RunUntil([&] { return InMap(ann) && !ann.Net().MessagesPaused(); })) << c.name;
    match.Advance(1);

    c.end(match, ann);
    // Both conditions must hold in the same frame: the menu scene is back and it already shows the
    // reason.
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
  // The connection ends here too, but by the player's own call, so the menu must open on its main
  // window and not on an error.
  ann.Net().Disconnect();
  ASSERT_TRUE(match.RunUntil([&] { return ann.SceneIndex() == 0 && ann.Shows("Play Now"); }, 2));
  EXPECT_TRUE(ann.Settings().errorText.empty());
}

TEST(ConnectionEnd, EveryCodeHasWordsForThePlayer) {
  struct Case {
    net::CloseReason reason;
    std::string_view disconnected, failed;
  };
  // The two texts differ only for Timeout and LinkLost: a running connection was "lost", while one
  // that never came about is a general connection problem. The raw number in the last row checks
  // that a code outside the named ones still gets the general text from both functions.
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
    // The code is cast to a number so that a failure prints which reason it was.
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
  // After this each of the three peers holds a connection from its own refresh, which is what the
  // title has to count.
  for (Peer* p : {&ann, &bob, &cid}) OpenBrowser(match, *p);
  for (int refresh = 0; refresh < 2; ++refresh) {
    ASSERT_TRUE(match.PressAndRun(cid, "Refresh"));
    ASSERT_TRUE(match.RunUntil([&] { return !Menu(cid).refreshingRooms; }, 10));
    // One more frame draws the title with the numbers the refresh has just brought.
    match.Frames(1);
    // Were the connection from Cid's earlier refresh counted beside the new one, this would be 4.
    EXPECT_EQ(Menu(cid).totalPlayers, 3) << refresh;
    EXPECT_TRUE(cid.Shows("Browse Rooms - 3 players*")) << refresh;
  }
  // The relay's own count must agree: two refreshes leave no extra connection behind.
  EXPECT_EQ(match.Rig().GetRelay().Stats().connections, 3u);
}

}  // namespace
}  // namespace game::lobby_test
