// The round cycle with several peers in one room: the clock, the end of a round on the master,
// the pause and the restart with zeroed scores, and the hand-over of the round to a new master.
#include <cmath>

#include "game/settings/game_settings.h"
#include "game/settings/properties.h"
#include "game/settings/property_readers.h"
#include "testing/match/room_fixture.h"

namespace game::testing {
namespace {

using RoundTest = RoomFixture;

TEST_F(RoundTest, ClockShowsTenMinutesAtStartAndRoundsSecondsUp) {
  engine::Engine& a = Join("Ann");
  engine::Engine& b = Join("Ben");
  engine::Engine& c = Join("Cid");
  // Ann created the room, so her clock started first; the others read her reference time.
  EXPECT_EQ(Rc(a).Round().roundTimeString, "10:00");
  for (engine::Engine* p : {&b, &c}) EXPECT_FLOAT_EQ(Rc(*p).Round().referenceTime, Rc(a).Round().referenceTime);

  // Shift the round's start so that 541.5 s have passed: 58.5 s are left.
  EXPECT_TRUE(Net(a).SetRoomProperties(
      net::Table{{std::string(props::kReferenceTime), net::Value(static_cast<float>(ServerTime(a) - 541.5))}}));
  Run(0.2);
  for (engine::Engine* p : {&a, &b, &c}) {
    const float left = Rc(*p).Round().currentRoundTime;
    EXPECT_GT(left, 58);
    EXPECT_LE(left, 59);
    EXPECT_EQ(Rc(*p).Round().roundTimeString, "00:59");
  }
}

// A fresh relay, a round started in its first second: the reference time is the service clock
// then, and must not read as missing (below 1), or the master rewrites it, each time logging it.
TEST_F(RoundTest, ARoundStartedInTheRelaysFirstSecondWritesItsReferenceTimeOnce) {
  engine::Engine& a = Join("Ann");
  ASSERT_LT(match_.Now(), 1.0) << "the round must start in the relay's first second";
  const float written = Rc(a).Round().referenceTime;
  EXPECT_GE(written, 1.0f);
  Run(3);
  EXPECT_EQ(match_.PeerOf(a).RoomProperties()->GetFloat(props::kReferenceTime, 0), written);
  EXPECT_FALSE(match_.PeerOf(a).Logged("Reference time missing, setting it again"));
}

TEST_F(RoundTest, ARoundLengthNoClockCanShowGivesAnEmptyClock) {
  engine::Engine& a = Join("Ann", {"TDM", 1e30f});
  Run(0.1);
  EXPECT_EQ(Rc(a).Round().roundTimeString, "00:00");
  EXPECT_EQ(Rc(a).Round().seconds, 0);
  EXPECT_EQ(Rc(a).Round().minutes, 0);
}

TEST_F(RoundTest, MasterReplacesAMissingReferenceTime) {
  engine::Engine& a = Join("Ann");
  engine::Engine& b = Join("Ben");
  for (const float bad : {0.0f, -5.0f}) {
    a.GetLog().Clear();
    EXPECT_TRUE(Net(a).SetRoomProperties(net::Table{{std::string(props::kReferenceTime), net::Value(bad)}}));
    ASSERT_TRUE(RunUntil([&] { return !(Rc(b).Round().referenceTime >= 1); }, 2)) << bad;
    ASSERT_TRUE(RunUntil([&] { return Rc(b).Round().referenceTime >= 1; }, 2)) << bad;
    EXPECT_TRUE(a.GetLog().Contains("Reference time missing, setting it again")) << bad;
    EXPECT_EQ(RoomInt(b, props::kGameStatus), props::status::kRunning);
    EXPECT_EQ(Rc(b).Round().roundTimeString, "10:00");  // the round starts again from its full length
  }
}

TEST_F(RoundTest, HitMarksFadeOverFramesAndASecondHitJoinsTheRunningFade) {
  engine::Engine& a = Join("Ann");
  RoomController& rc = Rc(a);
  rc.DoHitDetector(3);
  EXPECT_TRUE(rc.Hud().hitIndicator.doingHitDetector);
  EXPECT_GT(rc.Hud().hitIndicator.hitLeftFade, 0.5f);
  EXPECT_EQ(rc.Hud().hitIndicator.hitTopFade, 0);
  Run(0.1);
  const float leftBefore = rc.Hud().hitIndicator.hitLeftFade;
  EXPECT_LT(leftBefore, 0.9f);  // faded over the frames
  rc.DoHitDetector(1);
  Run(2 * kFrame);
  EXPECT_GT(rc.Hud().hitIndicator.hitTopFade, rc.Hud().hitIndicator.hitLeftFade);
  EXPECT_GT(rc.Hud().hitIndicator.hitLeftFade, 0);  // both marks show
  EXPECT_GT(rc.Hud().hitIndicator.redScreenFade, 0.7f);
  Run(2);
  EXPECT_FALSE(rc.Hud().hitIndicator.doingHitDetector);
  for (float v :
       {rc.Hud().hitIndicator.redScreenFade, rc.Hud().hitIndicator.hitTopFade, rc.Hud().hitIndicator.hitLeftFade})
    EXPECT_EQ(v, 0);
}

TEST_F(RoundTest, PingHealthAndCrosshairFollowTheRoom) {
  engine::Engine& a = Join("Ann");
  engine::Engine& b = Join("Ben");
  const std::int32_t ann = Net(a).LocalActor();
  // The ping report runs every 3.5 seconds and overwrites whatever stands there.
  SetPlayerInt(a, ann, props::kPing, -5);
  Run(0.2);
  ASSERT_EQ(PlayerInt(b, ann, props::kPing), -5);
  Run(3.6);
  EXPECT_GE(PlayerInt(b, ann, props::kPing), 0);
  EXPECT_NEAR(PlayerInt(b, ann, props::kPing), Net(a).RoundTripMs(), 5);
  // The local player's health is copied whenever a player's properties change.
  SetPlayerInt(a, ann, props::kPlayerHP, 73);
  ASSERT_TRUE(RunUntil([&] { return Rc(a).Life().currentHP() == 73; }, 1));
  // A shot widens the crosshair gap; it eases back towards 5.
  Rc(a).Hud().WidenCrosshair();
  EXPECT_EQ(Rc(a).Hud().crosshairGap, 15.5f);
  Run(0.1);
  EXPECT_LT(Rc(a).Hud().crosshairGap, 15.5f);
  EXPECT_GT(Rc(a).Hud().crosshairGap, 5.5f);
  Run(1);
  EXPECT_NEAR(Rc(a).Hud().crosshairGap, 5, 0.01);
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

// Moves the round's (or the pause's) start back so that `left` seconds remain of `length`.
void LeaveSeconds(RoomFixture& f, engine::Engine& master, float length, float left) {
  (void)f;
  const float start = static_cast<float>(master.Get<net::NetworkClient>().ServerTime()) - (length - left);
  EXPECT_TRUE(master.Get<net::NetworkClient>().SetRoomProperties(
      net::Table{{std::string(props::kReferenceTime), net::Value(start)}}));
}

class RoundEndTest : public RoomFixture {
 protected:
  // Three players in one room; the first is the master.
  void JoinThree(const RoomSpec& spec) { peers = {&Join("Ann", spec), &Join("Ben", spec), &Join("Cid", spec)}; }
  engine::Engine& Master() { return *peers[0]; }
  void EndRoundNow() {
    LeaveSeconds(*this, Master(), Rc(Master()).Round().roundDuration, 1.5f);
    ASSERT_TRUE(RunUntil([&] { return RoomInt(Master(), props::kGameStatus) != 0; }, 3));
    Run(0.2);
  }
  std::vector<engine::Engine*> peers;
};

TEST_F(RoundEndTest, TdmEqualScoresEndWithoutAWinner) {
  JoinThree({});
  EXPECT_TRUE(Net(Master()).SetRoomProperties(
      net::Table{{std::string(props::kTeamAScore), net::Value(4)}, {std::string(props::kTeamBScore), net::Value(4)}}));
  EndRoundNow();
  for (engine::Engine* p : peers) {
    EXPECT_EQ(Rc(*p).Round().currentGameStatus, props::status::kNoTeamWinner);
    EXPECT_EQ(Rc(*p).Round().winningPlayer, 0);
    EXPECT_EQ(Rc(*p).Round().roundTimeString, "00:00");
  }
}

TEST_F(RoundEndTest, TdmTeamBAheadWins) {
  JoinThree({});
  EXPECT_TRUE(Net(Master()).SetRoomProperties(
      net::Table{{std::string(props::kTeamAScore), net::Value(2)}, {std::string(props::kTeamBScore), net::Value(5)}}));
  EndRoundNow();
  for (engine::Engine* p : peers) EXPECT_EQ(Rc(*p).Round().currentGameStatus, props::status::kTeamBWon);
}

TEST_F(RoundEndTest, FfaTopPlayerWinsWhenTimeRunsOut) {
  JoinThree({"FFA", 900, 50});
  for (engine::Engine* p : peers) Rc(*p).PrepareRespawn(props::team::kA, true);
  Run(0.3);
  SetPlayerInt(Master(), Net(*peers[1]).LocalActor(), props::kKills, 7);
  SetPlayerInt(Master(), Net(*peers[2]).LocalActor(), props::kKills, 3);
  Run(0.3);
  EndRoundNow();
  for (engine::Engine* p : peers) {
    EXPECT_EQ(Rc(*p).Round().currentGameStatus, props::status::kNoTeamWinner);
    EXPECT_EQ(Rc(*p).Round().winningPlayer, Net(*peers[1]).LocalActor());
    EXPECT_EQ(Rc(*p).Round().winningPlayerName, "Ben");
  }
  // A peer that joins during the pause names the winner as well.
  engine::Engine& dee = Join("Dee", {"FFA", 900, 50});
  EXPECT_EQ(Rc(dee).Round().winningPlayer, Net(*peers[1]).LocalActor());
  EXPECT_EQ(Rc(dee).Round().winningPlayerName, "Ben");
}

TEST_F(RoundEndTest, FfaWithNobodyPlayingEndsWithoutAWinner) {
  JoinThree({"FFA", 900, 50});
  EndRoundNow();
  for (engine::Engine* p : peers) {
    EXPECT_EQ(Rc(*p).Round().currentGameStatus, props::status::kNoTeamWinner);
    EXPECT_EQ(Rc(*p).Round().winningPlayer, 0);
    EXPECT_EQ(props::ReadWinningPlayer(Net(*p).CurrentRoom()->properties), std::nullopt);
  }
}

TEST_F(RoundEndTest, FfaKillLimitEndsTheRoundOnlyAfterFifteenSeconds) {
  JoinThree({"FFA", 900, 25});
  for (engine::Engine* p : peers) Rc(*p).PrepareRespawn(props::team::kA, true);
  // A fresh round: 2 seconds in.
  LeaveSeconds(*this, Master(), 900, 898);
  Run(0.3);
  const std::int32_t cid = Net(*peers[2]).LocalActor();
  SetPlayerInt(Master(), cid, props::kKills, 25);
  Run(0.3);
  EXPECT_EQ(RoomInt(Master(), props::kGameStatus), props::status::kRunning);
  // Past 15 seconds nothing ends the round until a player's properties change again.
  LeaveSeconds(*this, Master(), 900, 884);
  Run(0.3);
  EXPECT_EQ(RoomInt(Master(), props::kGameStatus), props::status::kRunning);
  SetPlayerInt(Master(), cid, props::kDeaths, 1);
  ASSERT_TRUE(RunUntil([&] { return RoomInt(*peers[1], props::kGameStatus) == props::status::kNoTeamWinner; }, 2));
  for (engine::Engine* p : peers) EXPECT_EQ(Rc(*p).Round().winningPlayer, cid);
}

TEST_F(RoundEndTest, PauseEndsInANewRoundWithEverythingZeroed) {
  JoinThree({});
  Rc(*peers[0]).PrepareRespawn(props::team::kA, true);
  Rc(*peers[1]).PrepareRespawn(props::team::kB, true);  // Cid stays a spectator
  Run(5);
  ASSERT_EQ(Soldiers(*peers[2]), 2);
  for (engine::Engine* p : peers) {
    SetPlayerInt(Master(), Net(*p).LocalActor(), props::kKills, 3);
    SetPlayerInt(Master(), Net(*p).LocalActor(), props::kDeaths, 2);
  }
  EXPECT_TRUE(Net(Master()).SetRoomProperties(net::Table{{std::string(props::kTeamAScore), net::Value(6)}}));
  GameSettings& aimed = Settings(*peers[0]);  // Ann aims through a scope as the round ends
  aimed.currentScopeTexture = "Scope";
  aimed.currentFOV = 20;
  EndRoundNow();
  EXPECT_TRUE(aimed.currentScopeTexture.empty());
  EXPECT_EQ(aimed.currentFOV, aimed.defaultFOV);
  // The round's end removes the soldiers everywhere and shows the welcome camera.
  for (engine::Engine* p : peers) {
    EXPECT_EQ(Soldiers(*p), 0);
    EXPECT_FALSE(Rc(*p).Windows().IsOpen(RoomWindow::Scoreboard));
    EXPECT_TRUE(Rc(*p).Life().welcomeCamera->ActiveSelf());
  }
  EXPECT_EQ(Rc(Master()).Round().currentGameStatus, props::status::kTeamAWon);
  // Someone joins during the pause, then the pause runs out.
  engine::Engine& dee = Join("Dee");
  peers.push_back(&dee);
  SetPlayerInt(Master(), Net(dee).LocalActor(), props::kKills, 1);
  EXPECT_LT(Rc(Master()).Round().currentRoundTime, 15);
  ASSERT_TRUE(RunUntil([&] { return RoomInt(Master(), props::kGameStatus) == 0; }, 16));
  Run(0.5);
  for (engine::Engine* p : peers) {
    EXPECT_EQ(RoomInt(*p, props::kTeamAScore), 0);
    EXPECT_EQ(RoomInt(*p, props::kTeamBScore), 0);
    for (engine::Engine* q : peers) {
      EXPECT_EQ(PlayerInt(*p, Net(*q).LocalActor(), props::kKills), 0);
      EXPECT_EQ(PlayerInt(*p, Net(*q).LocalActor(), props::kDeaths), 0);
    }
    EXPECT_EQ(Rc(*p).Round().roundTimeString, "10:00");
  }
  // Players with a team are back at once, without a countdown; the others wait.
  for (engine::Engine* p : peers) EXPECT_EQ(Soldiers(*p), 2);
  EXPECT_TRUE(Rc(*peers[0]).Life().ourPlayer());
  EXPECT_TRUE(Rc(*peers[1]).Life().ourPlayer());
  EXPECT_FALSE(Rc(*peers[2]).Life().ourPlayer());
  EXPECT_FALSE(Rc(dee).Life().ourPlayer());
}

TEST_F(RoundEndTest, NewMasterTakesTheClockOverWithoutAJump) {
  JoinThree({});
  LeaveSeconds(*this, Master(), 600, 300.5f);
  Run(0.5);
  const float before = Rc(*peers[1]).Round().currentRoundTime;
  Leave(Master());
  Run(0.5);
  EXPECT_TRUE(Net(*peers[1]).IsMasterClient());
  EXPECT_NEAR(Rc(*peers[1]).Round().currentRoundTime, before - 0.5f, 0.15f);
  // The new master ends the round when it runs out.
  LeaveSeconds(*this, *peers[1], 600, 1.5f);
  ASSERT_TRUE(RunUntil([&] { return RoomInt(*peers[2], props::kGameStatus) != 0; }, 3));
  EXPECT_EQ(Rc(*peers[2]).Round().currentGameStatus, props::status::kNoTeamWinner);
}

}  // namespace
}  // namespace game::testing
