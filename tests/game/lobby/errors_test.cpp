/*
 * Drives the connect menu into its failures and checks the message, the way back and the state
 * left behind. The failures range from a relay that is down, over a room that is full, unnamed or
 * on an unknown map, to a connection that drops halfway. Most tests press the real buttons; where
 * a button would wait for something that cannot come, menu fields are set by hand. The message
 * travels through the settings' errorText, which outlives the menu scene and is cleared by "Main
 * Menu". The order of steps matters, since several failures exist only in a short span between two
 * frames or two peers.
 */
#include <gtest/gtest.h>

#include "game/match/service_config.h"
#include "game/settings/game_settings.h"
#include "lobby_fixture.h"
#include "net/package/network_client.h"
#include "net/testing/peer_rig.h"

namespace game::lobby_test {
namespace {

// A port where no relay listens.
PeerOptions RelayDown(const std::string& name) {
  PeerOptions options;
  options.relayPort = 1;
  // Going through Named also stores a player name, so the menu opens on its main window and not on
  // the profile.
  return Named(name, options);
}

TEST(MenuErrors, ARelayThatIsDownShowsTheProblemAndTheWayBackToTheMainWindow) {
  MatchHarness match;
  Peer& ann = match.AddPeer(RelayDown("Ann"));
  ASSERT_TRUE(match.RunUntilShown(ann, "Play Now", 1));
  ConnectMenu& menu = Menu(ann);
  // Straight to the form: "Create New Room" waits for a list that never comes.
  menu.currentWindow = CurrentWindow::PlayNow;
  menu.createRoom = true;
  match.Frames(2);
  ASSERT_TRUE(match.PressAndRun(ann, "Create"));
  // The connecting screen is up as soon as "Create" is pressed, before the outcome is known.
  EXPECT_TRUE(menu.loadingMap);
  ASSERT_TRUE(match.RunUntilShown(ann, "Connection problem, please try again", 15));
  const engine::GuiDrawCommand* error = ann.Control("Connection problem, please try again");
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->tint, (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(ann.SceneIndex(), 0);
  EXPECT_TRUE(ann.CanPress("Main Menu"));
  EXPECT_FALSE(ann.Shows("Play Now"));
  // The join routine must have ended, not be waiting for another try; the 5 s that follow check
  // that nothing replaces the error later.
  EXPECT_FALSE(menu.IsRoutineRunning("JoinCreateRoom"));
  match.Advance(5);
  EXPECT_TRUE(ann.Shows("Connection problem, please try again"));
  EXPECT_FALSE(ann.Shows("Connecting, please wait..."));

  // The error outlives the menu scene: a fresh menu opens on it, with the way back.
  ann.Engine().LoadScene(0);
  match.Frames(3);
  // `menu` belongs to the scene that was just replaced, so the new menu has to be looked up. It
  // starts with loadingMap set because errorText is not empty.
  EXPECT_TRUE(Menu(ann).loadingMap);
  EXPECT_TRUE(ann.Shows("Connection problem, please try again"));
  ASSERT_TRUE(match.PressAndRun(ann, "Main Menu"));
  EXPECT_TRUE(ann.Settings().errorText.empty());
  EXPECT_FALSE(Menu(ann).loadingMap);
  EXPECT_TRUE(ann.CanPress("Play Now"));
}

// A failed refresh is silent: it stores the error but leaves the browser in its refreshing state.
// Closing the browser and opening it again is the way out.
TEST(MenuErrors, AFailedRefreshKeepsTheListHiddenUntilTheNextRefresh) {
  MatchHarness match;
  Peer& ann = match.AddPeer(RelayDown("Ann"));
  ASSERT_TRUE(match.RunUntilShown(ann, "Play Now", 1));
  ASSERT_TRUE(match.PressAndRun(ann, "Play Now"));
  ConnectMenu& menu = Menu(ann);
  ASSERT_TRUE(match.RunUntil([&] { return !ann.Settings().errorText.empty(); }, 15));
  match.Frames(2);
  EXPECT_EQ(ann.Settings().errorText, "Connection problem, please try again");
  EXPECT_FALSE(ann.Shows("Connection problem, please try again"));  // not on screen yet
  // The flag stays set although the routine has ended, as checked below. It keeps both buttons
  // disabled, so nothing in the browser itself can start another refresh.
  EXPECT_TRUE(menu.refreshingRooms);
  EXPECT_TRUE(ann.Shows("Refreshing..."));
  EXPECT_FALSE(ann.CanPress("Refresh"));
  EXPECT_FALSE(ann.CanPress("Create New Room"));
  EXPECT_FALSE(menu.IsRoutineRunning("RefreshRooms"));

  // Closing the browser and pressing "Play Now" again starts a new refresh, which succeeds
  // once the relay is back.
  ann.Engine().Get<ServiceConfig>().port = match.Rig().Settings().port;
  const engine::GuiDrawCommand* close = nullptr;
  for (const auto& c : ann.Controls())
    if (c.style == "closeButtonStyle") close = &c;
  ASSERT_NE(close, nullptr);
  // A point 12 units inside the button's corner; the button has no text to press it by.
  ann.ClickAt({close->rect.x + 12, close->rect.y + 12});
  match.Frames(2);
  ASSERT_TRUE(match.PressAndRun(ann, "Play Now"));
  // `menu` is still valid here: only the window changed, the scene was not loaded again.
  ASSERT_TRUE(match.RunUntil([&] { return !menu.refreshingRooms; }, 10));
  match.Frames(1);
  EXPECT_TRUE(ann.Shows("No rooms created at the moment, be first one to create"));
}

TEST(MenuErrors, AFullRoomRefusesTheJoinWithTheRoomMessage) {
  MatchHarness match;
  Peer& ann = match.AddPeer(Named("Ann"));
  Peer& bob = match.AddPeer(Named("Bob"));
  Peer& cid = match.AddPeer(Named("Cid"));
  match.Frames(3);
  // The smallest room: two players.
  OpenBrowser(match, ann);
  ASSERT_TRUE(match.PressAndRun(ann, "Create New Room"));
  // The limit starts at index 4, so four presses on "<" reach index 0. The arrow is found beside
  // the value shown, which changes with each press and is therefore read anew each time.
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(PressArrow(
        match, ann, std::to_string(Menu(ann).playerLimits[static_cast<std::size_t>(Menu(ann).selectedPlayerLimit)]),
        "<"));
  ASSERT_EQ(Menu(ann).selectedPlayerLimit, 0);
  // The name the form proposed is kept, and the other two find the room's row by it.
  const std::string room = Menu(ann).roomName;
  ASSERT_TRUE(match.PressAndRun(ann, "Create"));
  ASSERT_TRUE(match.RunUntil([&] { return InMap(ann); }));
  // Both select the room while it still has a free place. Bob then takes that place, so Cid
  // connects from a list that is out of date and the refusal has to come from the join itself.
  for (Peer* p : {&bob, &cid}) {
    OpenBrowser(match, *p);
    ASSERT_TRUE(match.PressAndRun(*p, room));
  }
  ASSERT_TRUE(match.PressAndRun(bob, "Connect"));
  ASSERT_TRUE(match.RunUntil([&] { return InMap(bob); }));
  ASSERT_TRUE(match.PressAndRun(cid, "Connect"));
  ASSERT_TRUE(match.RunUntilShown(cid, "Unable to create / join new room, please try again", 10));
  EXPECT_EQ(cid.SceneIndex(), 0);
  EXPECT_FALSE(cid.Net().InRoom());
  EXPECT_TRUE(cid.Logged("Begin joining/creating new room"));
  // The routine logs its end only after a join that worked; "Begin" without "Done" shows that it
  // broke off in between.
  EXPECT_FALSE(cid.Logged("Done joining/creating new room"));
  // Not stuck: back to the main window, and from there into the browser again.
  ASSERT_TRUE(match.PressAndRun(cid, "Main Menu"));
  ASSERT_TRUE(match.PressAndRun(cid, "Play Now"));
  EXPECT_TRUE(cid.Shows("Browse Rooms*"));
}

TEST(MenuErrors, AnEmptyRoomNameIsRefusedWithTheRoomMessageAndAWayBack) {
  MatchHarness match;
  Peer& ann = match.AddPeer(Named("Ann"));
  OpenBrowser(match, ann);
  ASSERT_TRUE(match.PressAndRun(ann, "Create New Room"));
  ASSERT_TRUE(match.EnterText(ann, 1, ""));
  // Makes sure the form really took the empty text instead of keeping its proposed name; otherwise
  // the room would simply be created.
  ASSERT_TRUE(Menu(ann).roomName.empty());
  ASSERT_TRUE(match.PressAndRun(ann, "Create"));
  ASSERT_TRUE(match.RunUntilShown(ann, "Unable to create / join new room, please try again", 5));
  EXPECT_FALSE(ann.Net().InRoom());
  ASSERT_TRUE(match.PressAndRun(ann, "Main Menu"));
  EXPECT_TRUE(ann.CanPress("Play Now"));
  EXPECT_TRUE(ann.Settings().errorText.empty());
}

TEST(MenuErrors, MainMenuIsOfferedInEveryMapSceneAndLeavesTheRoom) {
  MatchHarness match;
  Peer& ann = match.AddPeer(Named("Ann"));
  Peer& bob = match.AddPeer(Named("Bob"));
  match.Frames(3);
  // Without its round controller template the map cannot be set up, so the connecting screen
  // stays up in the map scene.
  for (Peer* p : {&ann, &bob}) Menu(*p).roomControllerPrefab = "NoSuchTemplate";
  CreateRoom(match, ann, "Harbour Room", "TDM");
  ASSERT_TRUE(match.RunUntil([&] { return InMap(ann); }));
  match.Frames(2);
  // Ann keeps the first map, which is scene 1. Bob moves one map on below and lands in scene 2, so
  // the button is checked in both map scenes.
  ASSERT_EQ(ann.SceneIndex(), 1);
  EXPECT_TRUE(ann.Shows("Connecting, please wait..."));
  ASSERT_TRUE(ann.CanPress("Main Menu"));

  OpenBrowser(match, bob);
  ASSERT_TRUE(match.PressAndRun(bob, "Create New Room"));
  ASSERT_TRUE(PressArrow(match, bob, "Harbour", ">"));
  ASSERT_TRUE(match.PressAndRun(bob, "Create"));
  ASSERT_TRUE(match.RunUntil([&] { return InMap(bob); }));
  match.Frames(2);
  EXPECT_EQ(bob.SceneIndex(), 2);
  EXPECT_TRUE(bob.Shows("Connecting, please wait..."));
  EXPECT_TRUE(bob.CanPress("Main Menu"));

  // An error is planted by hand to show that "Main Menu" clears it from a map scene as well; left
  // in place, it would make the menu open on the error.
  ann.Settings().errorText = "Connection problem, please try again";
  match.Frames(1);
  ASSERT_TRUE(match.PressAndRun(ann, "Main Menu"));
  EXPECT_TRUE(ann.Settings().errorText.empty());
  EXPECT_FALSE(Menu(ann).loadingMap);
  EXPECT_TRUE(ann.Shows("Play Now"));  // the main window
  EXPECT_FALSE(ann.Shows("Main Menu"));
  // Loading a map pauses messages, and leaving halfway must start them again, or the menu's later
  // network traffic would be held back.
  EXPECT_FALSE(ann.Net().MessagesPaused());
  // Leaving the room is awaited rather than checked at once, since the menu is already on screen
  // while the leave may still be under way.
  ASSERT_TRUE(match.RunUntil([&] { return !ann.Net().InRoom(); }));
}

TEST(MenuErrors, AConnectionLostBeforeTheJoinRequestSaysTheServerIsUnreachable) {
  MatchHarness match;
  Peer& ann = match.AddPeer(Named("Ann"));
  OpenBrowser(match, ann);
  // Only one frame is run after each press, so that the routine is still in its wait when the
  // connection is cut below.
  ASSERT_TRUE(match.PressAndRun(ann, "Create New Room", 1));
  ASSERT_TRUE(ann.CanPress("Create"));
  ASSERT_TRUE(match.PressAndRun(ann, "Create", 1));
  ASSERT_TRUE(ann.Net().IsConnected());  // still connected from the refresh: the routine now waits 0.5 s
  // Cut inside that wait, the connection is gone before a join was asked for, so the message is
  // about the server and not about the room.
  ann.Net().Disconnect();
  ASSERT_TRUE(match.RunUntilShown(ann, "Unable to connect to Vantor Server, please try again", 2));
  EXPECT_FALSE(ann.Net().InRoom());
  EXPECT_EQ(ann.SceneIndex(), 0);
}

TEST(MenuErrors, ARoomWhoseMapThisBuildLacksIsLeftWithTheRoomMessage) {
  MatchHarness match;
  // Another client made a room on a map we do not have.
  net::RoomOptions options = ConnectMenu::MakeRoomOptions("Atlantis", 4, "TDM", 600, -1);
  // The stranger is put into the room by the rig, without a menu, which is how a map name this
  // build does not know can get into the list.
  match.Rig().AddClientInRoom("Stranger", "Sunken", options);
  Peer& ann = match.AddPeer(Named("Ann"));
  OpenBrowser(match, ann);
  ASSERT_TRUE(match.PressAndRun(ann, "Sunken"));
  ASSERT_TRUE(match.PressAndRun(ann, "Connect"));
  ASSERT_TRUE(match.RunUntilShown(ann, "Unable to create / join new room, please try again", 5));
  EXPECT_EQ(ann.SceneIndex(), 0);
  EXPECT_TRUE(ann.Logged("The room's map \"Atlantis\" is not in this build"));
  // The join itself succeeds and the map name is looked at afterwards, so Ann is already in the
  // room and has to leave it again.
  ASSERT_TRUE(match.RunUntil([&] { return !ann.Net().InRoom(); }, 2));
  EXPECT_FALSE(ann.Net().MessagesPaused());
}

}  // namespace
}  // namespace game::lobby_test
