// The whole way into a room and out again, through the connect menu as a player takes it: level
// entry sets the map up, the round controller starts, and "Leave Room" returns to the menu.
#include "../lobby/lobby_fixture.h"
#include "game/match/room_controller.h"
#include "game/settings/game_settings.h"
#include "game/settings/properties.h"
#include "net/package/network_client.h"
#include "net/package/network_identity.h"

namespace game::lobby_test {
namespace {

// A networked object's template (a soldier takes its owner's name), else the object's name.
std::string_view TemplateOf(const engine::GameObject& object) {
  const auto* identity = object.GetComponent<net::NetworkIdentity>();
  return identity != nullptr ? std::string_view(identity->TemplateName()) : std::string_view(object.Name());
}

int ObjectsFromTemplate(Peer& peer, std::string_view templateName) {
  int n = 0;
  for (engine::GameObject* root : peer.Engine().Roots())
    if (TemplateOf(*root) == templateName && !root->DestroyRequested()) ++n;
  return n;
}

TEST(RoomEntry, MapIsSetUpAndLeaveRoomReturnsToAFreshMenu) {
  MatchHarness match;
  Peer& ann = match.AddPeer(Named("Ann"));
  Peer& bob = match.AddPeer(Named("Bob"));
  ASSERT_TRUE(match.RunUntilShown(ann, "Play Now"));
  ASSERT_TRUE(match.RunUntilShown(bob, "Play Now"));
  CreateRoom(match, ann, "Dockside", "TDM");
  ASSERT_TRUE(match.RunUntil([&] { return ann.Find<RoomController>() && ann.Find<RoomController>()->DoneSetup(); }));

  // Level entry: the round controller at the welcome camera, one buy spot per point, the team
  // spawn points in map order, and the connect menu gone.
  RoomController& rc = *ann.Find<RoomController>();
  EXPECT_EQ(ann.Find<ConnectMenu>(), nullptr);
  EXPECT_EQ(ObjectsFromTemplate(ann, "BuySpot"), 2);
  ASSERT_EQ(rc.Life().teamASpawnPoints().size(), 4u);
  EXPECT_EQ(rc.Life().teamASpawnPoints().front()->Name(), "TeamASpawn1");
  EXPECT_EQ(rc.Life().teamBSpawnPoints().size(), 4u);
  EXPECT_FALSE(ann.Net().MessagesPaused());
  EXPECT_EQ(rc.GetComponent<net::NetworkIdentity>()->ViewId(), RoomController::kNetworkId);
  EXPECT_EQ(ann.RoomProperties()->GetInt(props::kGameStatus, -1), 0);
  EXPECT_EQ(ann.LocalPlayer()->properties.GetInt(props::kPlayerHP, 0), props::kNoSoldier);
  EXPECT_EQ(rc.ActionReports().back().middleText, "Ann joined room");
  match.Frames(2);
  EXPECT_TRUE(ann.Shows("Leave Room"));  // the round begins on the scoreboard

  // Bob joins through the room list; his peer gets the buffered state and both see each other.
  OpenBrowser(match, bob);
  ASSERT_TRUE(match.PressAndRun(bob, "Dockside"));
  ASSERT_TRUE(match.PressAndRun(bob, "Connect"));
  ASSERT_TRUE(match.RunUntil([&] { return bob.Find<RoomController>() && bob.Find<RoomController>()->DoneSetup(); }));
  match.Advance(0.2);
  EXPECT_FLOAT_EQ(bob.Find<RoomController>()->Round().referenceTime, rc.Round().referenceTime);
  EXPECT_EQ(rc.ActionReports().back().middleText, "Bob joined room");

  // Both pick a side on the scoreboard and spawn; Bob's soldier shows on Ann's peer too.
  ASSERT_TRUE(match.PressAndRun(ann, "Swat"));
  match.Advance(0.2);
  ASSERT_TRUE(match.PressAndRun(bob, "Militia"));
  match.Advance(4.5);
  EXPECT_TRUE(rc.Life().ourPlayer());
  EXPECT_TRUE(bob.Find<RoomController>()->Life().ourPlayer());
  EXPECT_EQ(ObjectsFromTemplate(ann, "Soldier"), 2);

  ASSERT_TRUE(ann.Find<RoomController>() != nullptr);
  ann.TapKey(engine::Key::Tab);
  match.Frames(2);
  ASSERT_TRUE(match.PressAndRun(ann, "Leave Room"));
  ASSERT_TRUE(match.RunUntil([&] { return ann.SceneIndex() == 0 && ann.Find<ConnectMenu>() != nullptr; }));
  match.Frames(3);
  EXPECT_EQ(ann.Find<RoomController>(), nullptr);
  EXPECT_FALSE(ann.Net().InRoom());
  EXPECT_TRUE(ann.Shows("Play Now"));
  // Ann's soldier went with her, on Bob's peer too.
  match.Advance(0.3);
  EXPECT_EQ(ObjectsFromTemplate(bob, "Soldier"), 1);
  EXPECT_EQ(bob.Find<RoomController>()->ActionReports().back().middleText, "Ann left room");
}

}  // namespace
}  // namespace game::lobby_test
