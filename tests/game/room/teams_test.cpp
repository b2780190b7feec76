// Team choice and spawning, the scoreboard's buttons and keys, and the activity feed, with
// several peers in one room.
#include <algorithm>

#include "engine/core/engine.h"
#include "game/combat/player_weapons.h"
#include "game/match/room_companion.h"
#include "game/player/fps_mouse_look.h"
#include "game/settings/game_settings.h"
#include "game/settings/properties.h"
#include "net/package/network_identity.h"
#include "testing/match/room_fixture.h"

namespace game::testing {
namespace {

using TeamsTest = RoomFixture;

// A component that only calls itself the buy menu: the round controller must not treat it as one.
class NamedBuyMenu : public engine::Behaviour<NamedBuyMenu> {
 public:
  std::string_view TypeName() const override { return "BuyMenu"; }
};

// A companion that draws the buy window, as the buy menu will.
class BuyWindowStandIn : public engine::Behaviour<BuyWindowStandIn>, public RoomCompanion {
 public:
  void SetRoomController(RoomController& /*roundController*/) override {}
  RoomWindow Window() const override { return RoomWindow::Buy; }
};

TEST_F(TeamsTest, TabTogglesTheScoreboardAndClosesTheBuyWindow) {
  engine::Engine& a = Join("Ann");
  RoomController& rc = Rc(a);
  EXPECT_TRUE(rc.Windows().IsOpen(RoomWindow::Scoreboard));  // the round begins on the scoreboard
  Run(0.1);
  EXPECT_TRUE(Shows(a, "Leave Room"));
  EXPECT_TRUE(Settings(a).input.menuOpened());
  TapKey(a, engine::Key::Tab);
  EXPECT_FALSE(rc.Windows().IsOpen(RoomWindow::Scoreboard));
  Run(0.1);
  EXPECT_FALSE(Shows(a, "Leave Room"));
  EXPECT_FALSE(Settings(a).input.menuOpened());
  // Without a soldier the buy window opens at any time; Tab closes it and opens the scoreboard.
  TapKey(a, engine::Key::B);
  EXPECT_TRUE(rc.Windows().IsOpen(RoomWindow::Buy));
  TapKey(a, engine::Key::Tab);
  EXPECT_FALSE(rc.Windows().IsOpen(RoomWindow::Buy));
  EXPECT_TRUE(rc.Windows().IsOpen(RoomWindow::Scoreboard));
  TapKey(a, engine::Key::Escape);
  EXPECT_FALSE(rc.Windows().IsOpen(RoomWindow::Scoreboard));
}

TEST_F(TeamsTest, TheBuyWindowIsServedByTheCompanionThatDrawsItNotByATypeName) {
  engine::Engine& a = Join("Ann");
  RoomController& rc = Rc(a);
  auto* named = rc.Object().AddComponent<NamedBuyMenu>();
  auto* standIn = rc.Object().AddComponent<BuyWindowStandIn>();
  named->SetEnabled(false);
  TapKey(a, engine::Key::Tab);  // close the scoreboard
  Run(0.1);
  // Without a companion for it the buy window still opens by its rule and holds the input.
  TapKey(a, engine::Key::B);
  Run(0.1);
  ASSERT_TRUE(rc.Windows().IsOpen(RoomWindow::Buy));
  EXPECT_TRUE(Settings(a).input.menuOpened());
  EXPECT_TRUE(standIn->Enabled());
  EXPECT_FALSE(named->Enabled());
  // Closing it switches the companion off and leaves the look-alike alone either way.
  named->SetEnabled(true);
  TapKey(a, engine::Key::B);
  Run(0.1);
  EXPECT_FALSE(rc.Windows().IsOpen(RoomWindow::Buy));
  EXPECT_FALSE(Settings(a).input.menuOpened());
  EXPECT_FALSE(standIn->Enabled());
  EXPECT_TRUE(named->Enabled());
}

TEST_F(TeamsTest, TeamButtonsFollowTheBalanceAndWaitForTheCountdown) {
  engine::Engine& a = Join("Ann");
  engine::Engine& b = Join("Ben");
  engine::Engine& c = Join("Cid");
  Run(0.1);
  // Spectators, teams 0 against 0: both teams can be joined, spectating cannot.
  EXPECT_TRUE(Enabled(a, "Swat"));
  EXPECT_TRUE(Enabled(a, "Militia"));
  EXPECT_FALSE(Enabled(a, "Spectator"));
  Press(a, "Swat");
  EXPECT_EQ(Rc(a).Life().currentRespawnTime(), 4);
  EXPECT_FALSE(Rc(a).Windows().IsOpen(RoomWindow::Scoreboard));  // a choice closes the scoreboard
  TapKey(a, engine::Key::Tab);
  Run(0.2);
  ASSERT_TRUE(Shows(a, "Militia"));
  // Ann counts down: every team button is off for her. Ben sees team A larger: only Militia.
  EXPECT_FALSE(Enabled(a, "Militia"));
  EXPECT_FALSE(Enabled(a, "Spectator"));
  EXPECT_FALSE(Enabled(b, "Swat"));
  EXPECT_TRUE(Enabled(b, "Militia"));
  Press(b, "Militia");
  Run(5);
  TapKey(b, engine::Key::Tab);
  Run(0.1);
  ASSERT_TRUE(Shows(a, "Militia"));
  ASSERT_TRUE(Shows(b, "Swat"));
  EXPECT_EQ(Rc(a).Life().currentRespawnTime(), LocalLife::kNoCountdown);
  // 1 against 1 now: Ann cannot switch to an equal team, but can spectate; Cid can join either.
  EXPECT_FALSE(Enabled(a, "Militia"));
  EXPECT_FALSE(Enabled(a, "Swat"));
  EXPECT_TRUE(Enabled(a, "Spectator"));
  EXPECT_TRUE(Enabled(c, "Swat"));
  EXPECT_TRUE(Enabled(c, "Militia"));
  Press(c, "Militia");
  Run(5);
  // 1 against 2: Ben, of the larger team, may switch to Swat.
  EXPECT_TRUE(Enabled(b, "Swat"));
  EXPECT_FALSE(Enabled(a, "Militia"));
}

TEST_F(TeamsTest, BuyWindowOpensForALivingSoldierOnlyWithinThePurchaseTime) {
  engine::Engine& a = Join("Ann");
  RoomController& rc = Rc(a);
  rc.PrepareRespawn(props::team::kA, true);
  Run(4.5);
  ASSERT_TRUE(rc.Life().ourPlayer());
  TapKey(a, engine::Key::B);
  EXPECT_TRUE(rc.Windows().IsOpen(RoomWindow::Buy));
  TapKey(a, engine::Key::B);
  EXPECT_FALSE(rc.Windows().IsOpen(RoomWindow::Buy));
  Run(30);
  EXPECT_EQ(rc.Life().timeToPurchase(), 0);
  TapKey(a, engine::Key::B);
  EXPECT_FALSE(rc.Windows().IsOpen(RoomWindow::Buy));
}

TEST_F(TeamsTest, TapsMadeWhileWaitingToSpawnDoNotActOnTheNewSoldier) {
  engine::Engine& a = Join("Ann");
  RoomController& rc = Rc(a);
  rc.PrepareRespawn(props::team::kA, true);
  Run(1);
  PlayerInput& input = Settings(a).input;
  input.RequestJump();
  input.RequestAim();
  input.RequestReload();
  ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(rc.Life().ourPlayer()); }));
  EXPECT_FALSE(input.mobileJumping());
  EXPECT_FALSE(input.mobileAiming());
  EXPECT_FALSE(input.mobileReloading());
  // A request made once the soldier lives reaches its consumer: the weapon in hand aims.
  input.RequestAim();
  Run(0.5);
  const auto* weapons = rc.Life().ourPlayer()->GetComponentInChildren<PlayerWeapons>();
  ASSERT_NE(weapons, nullptr);
  EXPECT_TRUE(weapons->isAimed);
  EXPECT_FALSE(input.mobileAiming());
}

TEST_F(TeamsTest, ChoosingATeamWhileAliveRespawnsFourSecondsLater) {
  engine::Engine& a = Join("Ann");
  engine::Engine& b = Join("Ben");
  Join("Cid");
  Rc(a).PrepareRespawn(props::team::kA, true);
  Run(3.9);
  EXPECT_FALSE(Rc(a).Life().ourPlayer());
  Run(0.2);
  ASSERT_TRUE(Rc(a).Life().ourPlayer());
  EXPECT_FALSE(Rc(a).Life().welcomeCamera->ActiveSelf());
  EXPECT_EQ(Rc(a).Life().timeToPurchase(), 29);  // counts down from 30 at once
  EXPECT_EQ(PlayerInt(b, Net(a).LocalActor(), props::kTeam), props::team::kA);
  Run(0.2);
  EXPECT_EQ(Soldiers(b), 1);

  Rc(a).PrepareRespawn(props::team::kB, true);
  Run(0.1);
  EXPECT_FALSE(Rc(a).Life().ourPlayer());  // gone at once, here and on the other peers
  EXPECT_EQ(Soldiers(a), 0);
  EXPECT_EQ(Soldiers(b), 0);
  EXPECT_TRUE(Rc(a).Life().welcomeCamera->ActiveSelf());
  EXPECT_EQ(PlayerInt(b, Net(a).LocalActor(), props::kPlayerHP), props::kNoSoldier);
  Run(3.8);
  EXPECT_FALSE(Rc(a).Life().ourPlayer());
  Run(0.2);
  ASSERT_TRUE(Rc(a).Life().ourPlayer());
  // Team B's spawn points are at z = -29.
  EXPECT_NEAR(Rc(a).Life().ourPlayer()->GetTransform().Position().z, -29, 1e-4);
  Run(0.2);
  EXPECT_EQ(Soldiers(b), 1);
}

TEST_F(TeamsTest, SpectatingGivesNoSoldierAndCountsAsSpectator) {
  engine::Engine& a = Join("Ann");
  engine::Engine& b = Join("Ben");
  Rc(a).PrepareRespawn(props::team::kA, true);
  Run(4.5);
  ASSERT_TRUE(Rc(a).Life().ourPlayer());
  Rc(a).PrepareRespawn(props::team::kNone, true);
  Run(4.5);
  EXPECT_FALSE(Rc(a).Life().ourPlayer());
  EXPECT_EQ(Soldiers(b), 0);
  EXPECT_EQ(PlayerInt(b, Net(a).LocalActor(), props::kTeam), 0);
  EXPECT_EQ(Rc(b).PlayerList().spectatorNames, "Ann, Ben");
}

TEST_F(TeamsTest, DeathCameraFollowsTheKillerOrStaysOnTheOwnSoldier) {
  engine::Engine& a = Join("Ann");
  engine::Engine& b = Join("Ben");
  Rc(a).PrepareRespawn(props::team::kA, true);
  Rc(b).PrepareRespawn(props::team::kB, true);
  Run(4.5);
  ASSERT_TRUE(Rc(a).Life().ourPlayer());
  // Ben's soldier as Ann's peer sees it; remote soldiers register themselves when they start.
  engine::GameObject* bensCopy = nullptr;
  for (auto* id : a.FindObjectsOfType<net::NetworkIdentity>())
    if (id->TemplateName() == "Soldier" && id->OwnerActor() == Net(b).LocalActor()) bensCopy = &id->Object();
  ASSERT_NE(bensCopy, nullptr);
  Rc(a).AddOtherPlayer(*bensCopy);

  const engine::Vec3 where = Rc(a).Life().ourPlayer()->GetTransform().Position();
  Rc(a).PrepareRespawn(-Net(b).LocalActor(), false);
  EXPECT_EQ(Rc(a).Life().cameraTarget().Get(), bensCopy->GetTransform().Find("PlayerAudio")
                                                   ? &bensCopy->GetTransform().Find("PlayerAudio")->Object()
                                                   : nullptr);
  EXPECT_TRUE(Rc(a).Life().welcomeCamera->ActiveSelf());
  // The camera starts from the own soldier and its orbit look approaches the killer at up to 79
  // units a second, then circles him 5 units away.
  engine::GameObject& camera = *Rc(a).Life().welcomeCamera;
  EXPECT_LE(glm::length(camera.GetTransform().Position() - where), 79 * a.GetTime().deltaTime + 1e-3f);
  EXPECT_EQ(Rc(a).Life().currentRespawnTime(), 4);
  auto* orbit = camera.GetComponent<FPSMouseLook>();
  ASSERT_NE(orbit, nullptr);
  EXPECT_EQ(orbit->target.Get(), Rc(a).Life().cameraTarget().Get());
  Run(2);
  EXPECT_TRUE(orbit->reachedTarget);
  EXPECT_NEAR(glm::length(camera.GetTransform().Position() - Rc(a).Life().cameraTarget()->GetTransform().Position()), 5,
              1e-3f);

  // A killer whose soldier is gone: the camera stays on the own soldier.
  Rc(a).PrepareRespawn(-77, false);
  ASSERT_TRUE(Rc(a).Life().cameraTarget());
  EXPECT_TRUE(Rc(a).Life().cameraTarget()->GetTransform().IsChildOf(Rc(a).Life().ourPlayer()->GetTransform()));
}

TEST_F(TeamsTest, FeedAnnouncesTeamsAndArrivalsOnEveryPeer) {
  engine::Engine& a = Join("Ann");
  engine::Engine& b = Join("Ben");
  engine::Engine& c = Join("Cid");
  EXPECT_EQ(Rc(a).ActionReports().back().middleText, "Cid joined room");
  EXPECT_EQ(Rc(c).ActionReports().back().middleText, "Cid joined room");
  Rc(a).PrepareRespawn(props::team::kA, true);
  Rc(b).PrepareRespawn(props::team::kB, true);
  Run(0.2);
  Rc(c).PrepareRespawn(props::team::kNone, true);
  Run(0.2);
  const GameSettings& s = Settings(b);
  struct Expected {
    const char* middle;
    const char* right;
    engine::Color color;
  };
  const Expected expected[] = {{"Ann joined", "Swat", s.teamAColor},
                               {"Ben joined", "Militia", s.teamBColor},
                               {"Cid joined", "Spectators", s.hudColor}};
  for (engine::Engine* p : {&a, &b, &c}) {
    const auto& feed = Rc(*p).ActionReports();
    for (const Expected& e : expected) {
      // Each peer sees its own announcement first: look the entry up by its text.
      const auto it =
          std::find_if(feed.begin(), feed.end(), [&](const ActionReport& r) { return r.middleText == e.middle; });
      ASSERT_NE(it, feed.end()) << e.middle;
      const ActionReport& r = *it;
      EXPECT_EQ(r.leftText, "");
      EXPECT_EQ(r.rightText, e.right);
      EXPECT_EQ(r.rightTextColor, e.color);
      EXPECT_EQ(r.leftTextColor, s.hudColor);
    }
  }
  Leave(c);
  Run(0.2);
  EXPECT_EQ(Rc(a).ActionReports().back().middleText, "Cid left room");
}

TEST_F(TeamsTest, SixthFeedEntryDropsTheOldestAndEntriesExpire) {
  engine::Engine& a = Join("Ann");
  engine::Engine& b = Join("Ben");
  Join("Cid");
  RoomController& rc = Rc(b);
  for (int i = 1; i <= 6; ++i) {
    rc.ReportKill("Victim" + std::to_string(i), "[Rifle]", 2);
    Run(0.05);
  }
  // The five newest entries are kills: the arrivals before them have gone.
  for (engine::Engine* p : {&a, &b}) {
    const auto& feed = Rc(*p).ActionReports();
    ASSERT_EQ(feed.size(), 5u);
    EXPECT_EQ(feed.back().rightText, "Victim6");
    EXPECT_EQ(feed.back().leftText, "Ben");
    EXPECT_EQ(feed.back().middleText, "[Rifle]");
  }
  EXPECT_EQ(Rc(a).ActionReports().front().rightText, "Victim2");
  Run(15.5);
  EXPECT_TRUE(Rc(a).ActionReports().empty());
}

TEST_F(TeamsTest, MarkupInNamesDoesNotReachTheFeedAsMarkup) {
  engine::Engine& a = Join("Ann");
  engine::Engine& b = Join("<b>Bo</b>");
  Rc(b).PrepareRespawn(props::team::kB, true);
  Run(0.2);
  const ActionReport& r = Rc(a).ActionReports().back();
  EXPECT_EQ(r.middleText.find("<b>"), std::string::npos);
  EXPECT_NE(r.middleText.find("Bo"), std::string::npos);
}

}  // namespace
}  // namespace game::testing
