// Bots in a room with other peers on the virtual clock: they choose a team on the scoreboard as
// a player does, walk the map along its graph and shoot at the enemies they see; and through the
// connect menu, one creates a room and another joins the room listed.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/core/engine.h"
#include "game/bots/bot.h"
#include "game/bots/nav_graph.h"
#include "game/combat/fps_weapon.h"
#include "game/combat/player_weapons.h"
#include "game/match/room_controller.h"
#include "game/player/fps_controller.h"
#include "game/player/soldier_ownership.h"
#include "game/settings/properties.h"
#include "net/package/network_client.h"
#include "testing/match/match_harness.h"

namespace game::testing {
namespace {

using bots::Bot;
using bots::BotOptions;

Bot& MakeBot(Peer& peer, int skill, std::uint64_t seed, bots::LobbyPlan lobby = {}) {
  return peer.Engine().Emplace<Bot>(BotOptions{.skill = skill, .lobby = std::move(lobby), .seed = seed});
}

int Team(Peer& p) { return p.PlayerInt(p.Net().LocalActor(), props::kTeam, props::team::kNone); }

TEST(BotsInRoomTest, BotsTakeTeamsWalkTheMapAndShootAtTheEnemiesTheySee) {
  MatchHarness match(3, 1.0 / 50);
  Peer& ann = match.JoinRoom("Ann");
  Peer& ben = match.JoinRoom("Ben");
  Bot& a = MakeBot(ann, 5, 1);
  Bot& b = MakeBot(ben, 5, 2);
  ASSERT_TRUE(match.RunUntil([&] { return FindLocalSoldier(ann.Engine()) && FindLocalSoldier(ben.Engine()); }, 20));
  // Balanced teams, chosen on the scoreboard.
  EXPECT_NE(Team(ann), props::team::kNone);
  EXPECT_NE(Team(ben), props::team::kNone);
  EXPECT_NE(Team(ann), Team(ben));
  EXPECT_FALSE(a.Graph().Empty());

  const engine::Vec3 start = FindLocalSoldier(ann.Engine())->GetTransform().Position();
  float walked = 0;
  bool engaged = false, retreatedUnhurt = false, shot = false;
  // Rounds left in the clip of the weapon in hand; -1 without one.
  const auto clip = [](Peer& p) {
    FPSController* s = FindLocalSoldier(p.Engine());
    auto* w = s != nullptr ? s->Object().GetComponentInChildren<PlayerWeapons>() : nullptr;
    const FPSWeapon* weapon = w != nullptr ? w->currentSelectedWeapon.Get() : nullptr;
    return weapon != nullptr ? weapon->BulletsLeft() : -1;
  };
  int lastA = clip(ann), lastB = clip(ben);
  match.RunUntil(
      [&] {
        if (FPSController* s = FindLocalSoldier(ann.Engine()))
          walked = std::max(walked, glm::length(s->GetTransform().Position() - start));
        engaged = engaged || a.Mind().Target() != 0 || b.Mind().Target() != 0;
        const int nowA = clip(ann), nowB = clip(ben);
        shot = shot || (nowA >= 0 && nowA < lastA) || (nowB >= 0 && nowB < lastB);
        lastA = nowA, lastB = nowB;
        // Nobody is hit here: a bot that backs away has misread its own health.
        retreatedUnhurt =
            retreatedUnhurt || a.Mode() == bots::BotIntent::Mode::Retreat || b.Mode() == bots::BotIntent::Mode::Retreat;
        return walked > 5 && engaged && shot;
      },
      60);
  EXPECT_GT(walked, 5);
  EXPECT_TRUE(engaged);
  EXPECT_FALSE(retreatedUnhurt);
  EXPECT_TRUE(shot);
  for (Peer* p : {&ann, &ben})
    for (const std::string& line : p->LogLines()) EXPECT_EQ(line.find("rror"), std::string::npos) << line;
}

TEST(BotsInRoomTest, ThroughTheMenuOneBotCreatesARoomAndAnotherJoinsTheOneListed) {
  MatchHarness match(5, 1.0 / 50);
  Peer& host = match.AddPeer();
  bots::LobbyPlan hostPlan;
  hostPlan.playerName = "Hostbot";
  hostPlan.createName = "Bot Arena";
  hostPlan.mode = "FFA";
  hostPlan.killLimit = 25;
  MakeBot(host, 3, 1, hostPlan);
  ASSERT_TRUE(match.RunUntil([&] { return host.Engine().FindObjectOfType<RoomController>() != nullptr; }, 30));
  Peer& guest = match.AddPeer();
  bots::LobbyPlan guestPlan;
  guestPlan.playerName = "Guestbot";
  MakeBot(guest, 3, 2, guestPlan);
  ASSERT_TRUE(match.RunUntil([&] { return guest.Engine().FindObjectOfType<RoomController>() != nullptr; }, 30));
  const net::RoomState* room = guest.Net().CurrentRoom();
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->name, "Bot Arena");
  EXPECT_EQ(room->maxPlayers, 16);
  EXPECT_EQ(room->properties.GetString(props::kGameMode), "FFA");
  EXPECT_EQ(room->properties.GetInt(props::kKillLimit), 25);
  EXPECT_EQ(guest.LocalPlayer()->name, "Guestbot");
  EXPECT_EQ(host.LocalPlayer()->name, "Hostbot");
  // Both join the game on the scoreboard and get soldiers.
  EXPECT_TRUE(match.RunUntil([&] { return FindLocalSoldier(host.Engine()) && FindLocalSoldier(guest.Engine()); }, 30));
}

// On the shipped Harbour map, the warehouse roof is reached only by its ladder: the walking graph
// built from the map holds the ladder, and a bot sent onto the roof climbs it and stands there.
TEST(BotsInRoomTest, OnTheHarbourABotSentOntoTheWarehouseRoofClimbsItsLadder) {
  MatchHarness match(11, 1.0 / 50);
  Peer& peer = match.AddPeer();
  bots::LobbyPlan plan;
  plan.createName = "Roof Run";
  Bot& bot = MakeBot(peer, 3, 5, plan);
  ASSERT_TRUE(match.RunUntil([&] { return FindLocalSoldier(peer.Engine()) != nullptr; }, 40));
  const net::RoomState* room = peer.Net().CurrentRoom();
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->properties.GetString(props::kMapName), "Harbour");

  const bots::NavGraph& graph = bot.Graph();
  int ladderLinks = 0;
  for (const bots::NavGraph::Node& n : graph.Nodes())
    for (const bots::NavGraph::Edge& e : n.edges) ladderLinks += e.kind == bots::NavGraph::Link::Ladder;
  EXPECT_GT(ladderLinks, 0);
  const engine::Vec3 roof{28, 6.5f, 26};
  const int onRoof = graph.Nearest(roof);
  ASSERT_GE(onRoof, 0);
  EXPECT_GT(graph.Nodes()[static_cast<std::size_t>(onRoof)].position.y, 6);

  bot.SendTo(roof);
  bool climbed = false;
  const bool there = match.RunUntil(
      [&] {
        FPSController* s = FindLocalSoldier(peer.Engine());
        if (s == nullptr) return false;
        climbed = climbed || s->movementState == FPSController::kClimbing;
        const engine::Vec3 at = s->GetTransform().Position();
        return at.y > 6 && at.x > 19 && at.x < 38 && at.z > 20 && at.z < 32;
      },
      90);
  EXPECT_TRUE(there) << "it stands at " << FindLocalSoldier(peer.Engine())->GetTransform().Position().x << ", "
                     << FindLocalSoldier(peer.Engine())->GetTransform().Position().y << ", "
                     << FindLocalSoldier(peer.Engine())->GetTransform().Position().z;
  EXPECT_TRUE(climbed);
  match.RunUntil([&] { return !bot.Errand(); }, 10);
  EXPECT_FALSE(bot.Errand());
}

// The window's helper: it takes the person's peer through the menu into a room of its own, then
// leaves the playing to the person (no team chosen for them, no window touched).
TEST(BotsInRoomTest, AHelperThatOnlyOpensTheRoomLeavesThePlayingToThePerson) {
  MatchHarness match(7, 1.0 / 50);
  Peer& person = match.AddPeer();
  bots::LobbyPlan plan;
  plan.createName = "Open Room";
  Bot& helper = person.Engine().Emplace<Bot>(BotOptions{.skill = 3, .lobby = plan, .seed = 1, .playsInRoom = false});
  ASSERT_TRUE(match.RunUntil(
      [&] {
        auto* rc = person.Engine().FindObjectOfType<RoomController>();
        return rc != nullptr && rc->DoneSetup();
      },
      30));
  EXPECT_EQ(person.Net().CurrentRoom()->name, "Open Room");
  const std::string lastAction = helper.LastAction();
  match.Advance(6);
  EXPECT_EQ(Team(person), props::team::kNone);
  EXPECT_EQ(helper.LastAction(), lastAction);  // nothing pressed or keyed since
}

}  // namespace
}  // namespace game::testing
