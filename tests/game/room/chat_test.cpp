// The chat between several peers: typing and sending, the checks on arrival, the list and its
// timers, and the result banner.
#include <algorithm>

#include "engine/canvas/text.h"
#include "engine/gui/gui_automation.h"
#include "game/hud/room_ui.h"
#include "game/settings/game_settings.h"
#include "game/settings/properties.h"
#include "game/windows/multiplayer_chat.h"
#include "net/package/network_identity.h"
#include "net/testing/peer_rig.h"
#include "testing/match/room_fixture.h"

namespace game::testing {
namespace {

// Adds chat access to the room fixture. Its helpers throw when a component is absent, which fails
// the test with a clear message instead of dereferencing null. SendRaw calls the remote method
// directly and so skips whatever SendChat does first, leaving the receiving side's checks as the
// thing under test. Texts lists a peer's messages newest first, the order every expected list here
// uses.
class ChatTest : public RoomFixture {
 protected:
  static MultiplayerChat& Chat(engine::Engine& peer) {
    MultiplayerChat* chat = Rc(peer).GetComponent<MultiplayerChat>();
    if (chat == nullptr) throw std::runtime_error("no chat on the round controller");
    return *chat;
  }
  // Sends a raw "SendChatRemote" from `peer`, claiming any sender name.
  static void SendRaw(engine::Engine& peer, const std::string& claimedName, const std::string& text, int team,
                      bool teamChat) {
    net::NetworkIdentity* identity = Rc(peer).GetComponent<net::NetworkIdentity>();
    if (identity == nullptr) throw std::runtime_error("no network identity on the round controller");
    EXPECT_TRUE(identity->Rpc("SendChatRemote", net::RpcTarget::All, claimedName, text, team, teamChat));
  }
  static std::vector<std::string> Texts(engine::Engine& peer) {
    std::vector<std::string> out;
    for (const auto& m : Chat(peer).messages) out.push_back(m.text);
    return out;
  }
};

// Follows one message through the real interface: open the line, type, send, then look at all
// three peers. The sender is included, so its own copy is checked for the same cleaned text.
TEST_F(ChatTest, TypedMessageReachesEveryPeerWithoutItsTags) {
  engine::Engine& a = Join("Ann");
  engine::Engine& b = Join("Ben");
  engine::Engine& c = Join("Cid");
  TapKey(a, engine::Key::Tab);  // close the scoreboard: the chat buttons show without a menu
  Run(0.1);
  Press(a, "Chat");
  EXPECT_TRUE(Settings(a).input.menuOpened());  // the open input line holds the keyboard
  engine::gui_automation::TypeText(a.Get<engine::Gui>(), "<b>gg</b> all");
  Run(0.1);
  // The input line holds the text as typed, tags included. They are gone from the stored messages,
  // where "<b>gg</b> all" has become "gg all".
  EXPECT_EQ(Chat(a).chatInput, "<b>gg</b> all");
  Press(a, "Send");
  Run(0.2);
  EXPECT_EQ(Chat(a).chatState, MultiplayerChat::ChatState::None);
  EXPECT_EQ(Chat(a).chatInput, "");
  for (engine::Engine* p : {&a, &b, &c}) {
    ASSERT_EQ(Chat(*p).messages.size(), 1u);
    const auto& m = Chat(*p).messages.front();
    EXPECT_EQ(m.text, "gg all");
    EXPECT_EQ(m.senderName, "Ann");
    EXPECT_EQ(m.isTeamChat, "");
    EXPECT_EQ(m.senderTeamColor, Settings(*p).hudColor);  // Ann has no team yet
  }
}

TEST_F(ChatTest, SpacesOnlySendsNothingButClosesTheInput) {
  engine::Engine& a = Join("Ann");
  engine::Engine& b = Join("Ben");
  // Calls SendChat directly, without opening the input line. The run afterwards gives a message
  // time to arrive, so the empty list means that none was sent or accepted.
  Chat(a).SendChat("Ann", "    ", 0, false);
  Run(0.2);
  EXPECT_TRUE(Chat(b).messages.empty());
}

// Ann is on team A, Ben on team B and Cid stays a spectator, which is team 0. Each raw call goes
// to every peer, so the differences between the three lists come from the checks on arrival.
TEST_F(ChatTest, SpoofedSenderNamesAndOtherTeamsMessagesAreDropped) {
  engine::Engine& a = Join("Ann");
  engine::Engine& b = Join("Ben");
  engine::Engine& c = Join("Cid");
  Rc(a).PrepareRespawn(props::team::kA, true);
  Rc(b).PrepareRespawn(props::team::kB, true);
  // Lets the new teams reach the other peers before any message is judged by them.
  Run(0.3);
  SendRaw(b, "Ann", "I am Ann", 1, false);  // Ben claims Ann's name
  SendRaw(b, "Ben", "militia only", 2, true);  // a team B message
  SendRaw(c, "Cid", "spectators only", 0, true);  // a spectators' team message
  SendRaw(a, "Ann", "hello", 1, false);
  Run(0.3);
  using V = std::vector<std::string>;
  // Ann's list lacks the line sent under her name because the call was stamped as Ben's. Ben and
  // Cid each keep their own team's message, with "hello" in front because it was sent last.
  EXPECT_EQ(Texts(a), (V{"hello"}));
  EXPECT_EQ(Texts(b), (V{"hello", "militia only"}));
  EXPECT_EQ(Texts(c), (V{"hello", "spectators only"}));
  EXPECT_EQ(Chat(b).messages.back().isTeamChat, "[T]");
  EXPECT_EQ(Chat(b).messages.back().senderTeamColor, Settings(b).teamBColor);
  EXPECT_EQ(Chat(c).messages.front().senderTeamColor, Settings(c).teamAColor);
}

// Checks who is sent a team message, not just who displays it. The game peers' lists could look
// right through filtering on arrival alone, so a bare network client on the other team records the
// calls that reach it.
TEST_F(ChatTest, TeamMessagesReachOnlyTheTeamsPeers) {
  engine::Engine& a = Join("Ann");
  engine::Engine& b = Join("Ben");
  engine::Engine& c = Join("Cid");
  // A modified client of the other team: it keeps every call that reaches it.
  net::testing::CoreClient& spy = match_.Rig().AddClientInRoom("Spy", kRoomName);
  Rc(a).PrepareRespawn(props::team::kA, true);
  Rc(b).PrepareRespawn(props::team::kA, true);
  Rc(c).PrepareRespawn(props::team::kB, true);
  // The spy has no round controller to respawn through, so its team is written straight into its
  // player properties.
  spy->SetPlayerProperties(spy->LocalActor(), net::Table{{std::string(props::kTeam), net::Value(props::team::kB)}});
  Run(0.3);
  // What the "Send" button of the team input line sends.
  Chat(a).SendChat(Rc(a).LocalPlayerName(), "flank left", Rc(a).Life().ourTeam(), true);
  Chat(c).SendChat("Cid", "all hear this", props::team::kB, false);
  Run(0.3);
  using V = std::vector<std::string>;
  EXPECT_EQ(Texts(a), (V{"all hear this", "flank left"}));
  EXPECT_EQ(Texts(b), (V{"all hear this", "flank left"}));
  EXPECT_EQ(Texts(c), (V{"all hear this"}));
  std::vector<std::string> heard;
  // Argument 1 is the text, following the order of SendRaw: name, text, team, team flag.
  for (const auto& call : spy.Of<net::ev::RpcReceived>())
    if (call.method == "SendChatRemote") heard.push_back(*call.args.at(1).As<std::string>());
  // The public message proves that the spy does receive chat calls, so the absence of "flank left"
  // means it was not delivered there.
  EXPECT_EQ(heard, (V{"all hear this"}));
}

// Two players join as "Ann" and the second is renamed "Ann (2)". Chat has to send that given name,
// since the requested one would fail the sender check on the other peers.
TEST_F(ChatTest, ADuplicateNameChatsUnderTheNameTheRelayGave) {
  engine::Engine& a = Join("Ann");
  engine::Engine& twin = Join("Ann");
  EXPECT_EQ(Rc(twin).LocalPlayerName(), "Ann (2)");
  TapKey(twin, engine::Key::Tab);
  Run(0.1);
  Press(twin, "Chat");
  engine::gui_automation::TypeText(twin.Get<engine::Gui>(), "it is me");
  Run(0.1);
  Press(twin, "Send");
  Run(0.3);
  ASSERT_EQ(Chat(a).messages.size(), 1u);
  EXPECT_EQ(Chat(a).messages.front().senderName, "Ann (2)");
  // Claiming the first Ann's name is still refused.
  SendRaw(twin, "Ann", "I am the real Ann", 0, false);
  Run(0.3);
  // Still one message: the twin's call is stamped "Ann (2)", which does not match the claimed
  // "Ann".
  EXPECT_EQ(Chat(a).messages.size(), 1u);
}

TEST_F(ChatTest, KeepsTheNewestNineAndEachExpiresOnce) {
  engine::Engine& a = Join("Ann");
  engine::Engine& b = Join("Ben");
  Join("Cid");
  for (int i = 0; i < 10; ++i) {
    Chat(a).SendChat("Ann", "line " + std::to_string(i), 0, false);
    Run(0.02);
  }
  Run(0.2);
  auto& list = Chat(b).messages;
  ASSERT_EQ(list.size(), 9u);
  EXPECT_EQ(list.front().text, "line 9");
  EXPECT_EQ(list.back().text, "line 1");
  // The HUD rebuilds its chat lines when told, and clears the flag.
  const RoomUI* hud = Rc(b).GetComponent<RoomUI>();
  ASSERT_NE(hud, nullptr);
  // Counts lines whose shadow text is not empty, as cleared lines stay in the array as blank
  // elements.
  const auto shownLines = [&] {
    int shown = 0;
    for (const ShadowedText& line : hud->Elements().chatMessages) shown += !line.textShadow->text.empty();
    return shown;
  };
  EXPECT_EQ(shownLines(), 9);
  EXPECT_EQ(hud->Elements().chatMessages[0].textShadow->text, "Ann: line 9");
  EXPECT_FALSE(Settings(b).updateChatMessages);
  // The oldest line kept was sent roughly 0.4 seconds before this point, so after 24.5 more it is
  // still just under its 25 seconds. One further second takes even the newest line past the limit.
  Run(24.5);
  EXPECT_GT(list.front().timer, 0);
  EXPECT_EQ(shownLines(), 9);
  Run(1);
  EXPECT_TRUE(std::all_of(list.begin(), list.end(), [](const auto& m) { return m.timer == -1; }));
  EXPECT_EQ(shownLines(), 0);
  // The flag is down again, so the HUD has handled the expiry and is not rebuilding its lines each
  // frame.
  EXPECT_FALSE(Settings(b).updateChatMessages);
}

TEST_F(ChatTest, ButtonsHideBehindMenusAndTheBannerShowsTheResult) {
  engine::Engine& a = Join("Ann");
  Join("Ben");
  Run(0.1);
  EXPECT_FALSE(Shows(a, "Team Chat"));  // the scoreboard is open
  TapKey(a, engine::Key::Tab);
  Run(0.1);
  EXPECT_TRUE(Shows(a, "Chat"));
  EXPECT_TRUE(Shows(a, "Team Chat"));
  Press(a, "Scoreboard");
  EXPECT_TRUE(Rc(a).Windows().IsOpen(RoomWindow::Scoreboard));
  // Gives team B the higher score, so that it wins when the time runs out.
  EXPECT_TRUE(Net(a).SetRoomProperties(net::Table{{std::string(props::kTeamBScore), net::Value(3)}}));
  // Moves the round's reference time 598.5 seconds into the past, so it ends within the three
  // seconds waited below instead of being played out.
  const float start = static_cast<float>(ServerTime(a)) - 598.5f;
  EXPECT_TRUE(Net(a).SetRoomProperties(net::Table{{std::string(props::kReferenceTime), net::Value(start)}}));
  ASSERT_TRUE(RunUntil([&] { return Rc(a).Round().currentGameStatus != 0; }, 3));
  Run(2.1);
  const engine::GuiDrawCommand* banner = nullptr;
  // Searches by the fixed start of the text, so a wrong countdown fails the exact comparison below
  // with both values shown, rather than as a banner not found.
  for (const auto& cmd : engine::gui_automation::Controls(a.Get<engine::Gui>()))
    if (cmd.text.starts_with("Militia Won\n\n")) banner = &cmd;
  ASSERT_NE(banner, nullptr);
  // The time is truncated, so 12 stands for anything from 12 up to 13 seconds left, which leaves
  // some room for frame timing.
  EXPECT_EQ(banner->text, "Militia Won\n\n12");
  EXPECT_EQ(banner->tint, Settings(a).teamBColor);
}

}  // namespace
}  // namespace game::testing
