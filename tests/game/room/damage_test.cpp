// Hits and deaths between three peers: the attacker's request, the master client's health and
// count, the victim's indicator and respawn, the killer's feed entry and cash; and what the
// master and the victim's peer refuse from a peer that does not play by the rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "apps/skarnhold/match_report.h"
#include "apps/skarnhold/match_trace.h"
#include "apps/skarnhold/trace.h"
#include "engine/core/engine.h"
#include "engine/math/mathf.h"
#include "game/bots/steering.h"
#include "game/combat/combat_links.h"
#include "game/combat/damage_links.h"
#include "game/combat/damage_network.h"
#include "game/combat/fps_weapon.h"
#include "game/combat/hit_box.h"
#include "game/combat/hit_checks.h"
#include "game/combat/match_events.h"
#include "game/combat/player_network.h"
#include "game/combat/player_weapons.h"
#include "game/player/fps_controller.h"
#include "game/player/soldier_motion.h"
#include "game/settings/game_settings.h"
#include "game/settings/properties.h"
#include "net/package/network_identity.h"
#include "net/testing/peer_rig.h"
#include "net/transport/loopback.h"
#include "testing/match/room_fixture.h"

namespace game::testing {
namespace {

// Global weapon indices in the soldier template.
constexpr int kRifle = 0;  // head 40, torso 22, limbs 14, a shot every 0.1 s
constexpr int kScatterGun = 2;  // a shotgun: head 100, torso 60, limbs 35
constexpr int kLongshot = 3;
constexpr int kSidearm = 4;  // a pistol: head 34, a shot every 0.18 s
constexpr int kKnife = 6;
constexpr int kHead = 0, kTorso = 1, kLimbs = 2;

class DamageTest : public RoomFixture {
 protected:
  struct Player {
    engine::Engine* peer;
    std::int32_t actor;
  };

  // Joins the players (the first is the master client), then each plays for its team; returns
  // once every soldier stands on every peer, with full health. (A peer that joins later would
  // not see the soldiers created before it entered the map in this harness.)
  void Soldiers(const std::vector<std::pair<std::string, int>>& who, const RoomSpec& spec = {}) {
    for (const auto& [name, team] : who) {
      engine::Engine& peer = Join(name, spec);
      players_.push_back({&peer, Net(peer).LocalActor()});
    }
    for (std::size_t i = 0; i < who.size(); ++i) Rc(*players_[i].peer).PrepareRespawn(who[i].second, true);
    EXPECT_TRUE(RunUntil(
        [&] {
          for (const Player& on : players_)
            for (const Player& of : players_)
              if (Copy(on, of) == nullptr) return false;
          return true;
        },
        10));
    // Each peer's round controller knows the other players' soldiers, as their replication
    // registers them.
    for (const Player& on : players_)
      for (const Player& of : players_)
        if (on.actor != of.actor) Rc(*on.peer).AddOtherPlayer(Copy(on, of)->Object());
    for (const Player& p : players_) FullHealth(p);
  }
  void FullHealth(const Player& p) {
    for (const Player& other : players_)
      if (Net(*other.peer).IsMasterClient()) SetPlayerInt(*other.peer, p.actor, props::kPlayerHP, 100);
    Run(0.2);
  }
  // `of`'s soldier as `on` has it.
  DamageNetwork* Copy(const Player& on, const Player& of) { return SoldierOfActor(*on.peer, of.actor); }
  // Puts the entry of `section` (chosen `choice`) in the player's hand and lets the stream say so.
  void Arm(const Player& p, int section, int choice) {
    auto* weapons = Rc(*p.peer).Life().ourPlayer().Get()->GetComponentInChildren<PlayerWeapons>(true);
    ASSERT_NE(weapons, nullptr);
    if (!weapons->setUp) {
      // The soldier's set-up, which its replication does; whatever was drawn before it is drawn again.
      weapons->QuickSetup(true);
      weapons->currentSelectedWeapon = nullptr;
    }
    (section == kPrimarySection     ? weapons->selectedPrimary
     : section == kSecondarySection ? weapons->selectedSecondary
                                    : weapons->selectedSpecial) = choice;
    weapons->GetWeaponToSelect(section);
    auto* stream = weapons->GetComponentInParent<PlayerNetwork>();
    ASSERT_NE(stream, nullptr);
    stream->currentWeaponIndex = weapons->globalWeaponIndex;
    Run(0.3);
  }
  void Hit(const Player& attacker, const Player& victim, int weapon, int part, int direction = 0) {
    DamageNetwork* copy = Copy(attacker, victim);
    ASSERT_NE(copy, nullptr);
    copy->ApplyDamage({weapon, part, direction});
  }
  // A remote call straight on `victim`'s soldier from `sender`'s peer, as a modified client sends it.
  template <class... Args>
  void Send(const Player& sender, const Player& victim, std::string_view method, const Args&... args) {
    auto* identity = Copy(sender, victim)->GetComponent<net::NetworkIdentity>();
    ASSERT_TRUE(identity->Rpc(std::string(method), net::RpcTarget::All, args...));
  }
  int Hp(const Player& on, const Player& of) { return PlayerInt(*on.peer, of.actor, props::kPlayerHP); }
  // The same value of `of`'s property on every peer, or -999 when they disagree.
  int Agreed(const Player& of, std::string_view key) {
    const int first = PlayerInt(*players_[0].peer, of.actor, key, 0);
    for (const Player& p : players_)
      if (PlayerInt(*p.peer, of.actor, key, 0) != first) return -999;
    return first;
  }
  int AgreedRoom(std::string_view key) {
    const int first = RoomInt(*players_[0].peer, key, 0);
    for (const Player& p : players_)
      if (RoomInt(*p.peer, key, 0) != first) return -999;
    return first;
  }
  static const DamageLinks::Calls& Links(const Player& p) { return p.peer->Get<DamageLinks>().calls(); }
  static const std::vector<int>& KillsPaid(const Player& p) { return p.peer->Get<CombatLinks>().killsPaid(); }
  int Flinches(const Player& of) {
    int n = 0;
    for (const Player& p : players_)
      if (p.actor != of.actor) n += Copy(p, of)->Flinches();
    return n;
  }
  bool KilledAnywhere(const Player& of) {
    for (const Player& p : players_)
      if (Copy(p, of)->IsKilled()) return true;
    return false;
  }

  std::vector<Player> players_;
};

TEST_F(DamageTest, ATdmTeammateCausesNothingAnEnemyHitCostsHealthAndShowsOnTheVictimsScreen) {
  Soldiers({{"Ann", props::team::kA}, {"Ben", props::team::kB}, {"Cid", props::team::kA}});
  const Player ann = players_[0], ben = players_[1], cid = players_[2];
  Arm(ben, kPrimarySection, 0);
  Arm(cid, kPrimarySection, 0);

  // A teammate's shot sends nothing; sent anyway, the master and the victim refuse it.
  Hit(cid, ann, kRifle, kTorso);
  Send(cid, ann, kDamageRemote, std::vector<std::int32_t>{kRifle, kTorso, 1}, cid.actor);
  Run(0.5);
  EXPECT_EQ(Agreed(ann, props::kPlayerHP), 100);
  EXPECT_EQ(Links(ann).hitDetectors, 0);
  EXPECT_EQ(Rc(*ann.peer).Hud().hitIndicator.redScreenFade, 0);
  EXPECT_EQ(Flinches(ann), 0);
  EXPECT_EQ(Copy(ann, ann)->LastRefusal(), HitVerdict::Teammate);

  // An enemy's torso hit, through the hit box on the victim's right side.
  DamageNetwork* target = Copy(ben, ann);
  engine::GameObject* chest = ben.peer->CreateObject("Chest", &target->GetTransform());
  auto* box = chest->AddComponent<HitBox>();
  box->AssignVariables(*target->GetComponent<PlayerNetwork>(), HitBox::Torso);
  box->Damage({kRifle, HitBox::Torso, 0}, target->GetTransform().TransformPoint({0.3f, 1.2f, 0}));
  Run(0.5);
  EXPECT_EQ(Agreed(ann, props::kPlayerHP), 78);
  EXPECT_EQ(Links(ann).hitDetectors, 1);
  EXPECT_EQ(Links(ann).lastDirection, 4);
  EXPECT_GT(Rc(*ann.peer).Hud().hitIndicator.hitRightFade, 0);
  EXPECT_EQ(Flinches(ann), 2);  // Ben's and Cid's copies
  EXPECT_LT(Copy(ann, ann)->GetComponent<FPSController>()->fallSlowDown, 1);
  EXPECT_EQ(Copy(ben, ann)->lastBodyPart, kTorso);
  EXPECT_EQ(Copy(ben, ann)->lastWeaponName, "Rifle");
  // A hit with no side (as exactly on the central band's edge) lights every indicator.
  Hit(ben, ann, kRifle, kTorso, 0);
  Run(0.3);
  EXPECT_EQ(Links(ann).lastDirection, 0);
  const HitIndicator& marks = Rc(*ann.peer).Hud().hitIndicator;
  EXPECT_GT(marks.hitTopFade * marks.hitBottomFade * marks.hitLeftFade * marks.hitRightFade, 0);
}

TEST_F(DamageTest, InFfaPlayersOfTheSameTeamNumberHurtEachOther) {
  RoomSpec ffa;
  ffa.mode = "FFA";
  Soldiers({{"Ann", props::team::kA}, {"Ben", props::team::kA}, {"Cid", props::team::kA}}, ffa);
  const Player ann = players_[0], ben = players_[1], cid = players_[2];
  Arm(cid, kPrimarySection, 0);
  Hit(cid, ben, kRifle, kHead);
  Run(0.5);
  EXPECT_EQ(Agreed(ben, props::kPlayerHP), 60);
  EXPECT_EQ(Agreed(ann, props::kPlayerHP), 100);
}

TEST_F(DamageTest, HitsCostByBodyPartAShotgunPelletAFifthZeroKillsAndLaterHitsChangeNothing) {
  Soldiers({{"Ann", props::team::kA}, {"Ben", props::team::kB}, {"Cid", props::team::kB}});
  const Player ann = players_[0], ben = players_[1], cid = players_[2];
  Arm(ben, kPrimarySection, 0);
  struct Step {
    int weapon, part, hp;
  } steps[] = {{kRifle, kHead, 60}, {kRifle, kLimbs, 46}, {kRifle, kTorso, 24}};
  for (const Step& s : steps) {
    Hit(ben, ann, s.weapon, s.part);
    Run(0.3);
    EXPECT_EQ(Agreed(ann, props::kPlayerHP), s.hp) << s.part;
  }
  Arm(ben, kPrimarySection, kScatterGun);
  for (int pellet = 0; pellet < 2; ++pellet) Hit(ben, ann, kScatterGun, kTorso);  // 12 each
  Run(0.5);
  EXPECT_EQ(Agreed(ann, props::kPlayerHP), 0);  // exactly 0 is dead
  EXPECT_TRUE(Copy(ann, ann)->IsKilled());
  EXPECT_TRUE(Copy(cid, ann)->IsKilled());
  EXPECT_EQ(Agreed(ann, props::kDeaths), 1);
  // Later hits: the attacker's copy sends nothing, and a request sent anyway changes nothing.
  Hit(ben, ann, kScatterGun, kHead);
  Send(ben, ann, kDamageRemote, std::vector<std::int32_t>{kScatterGun, kHead, 0}, ben.actor);
  Run(0.5);
  EXPECT_EQ(Agreed(ann, props::kPlayerHP), 0);
  EXPECT_EQ(Agreed(ann, props::kDeaths), 1);
  EXPECT_EQ(Agreed(ben, props::kKills), 1);
}

// The master ends the round while a deadly hit is on its way to it: the victim's soldier is still
// on the master (its removal is two hops behind), but the round's count is closed.
TEST_F(DamageTest, AHitThatReachesTheMasterAfterTheRoundEndedCountsNothing) {
  Soldiers({{"Ann", props::team::kA}, {"Ben", props::team::kB}, {"Cid", props::team::kA}});
  const Player ann = players_[0], ben = players_[1], cid = players_[2];
  Arm(cid, kPrimarySection, kLongshot);
  ASSERT_TRUE(Net(*ann.peer).SetRoomProperties(
      net::Table{{std::string(props::kGameStatus), net::Value(props::status::kNoTeamWinner)}}));
  Hit(cid, ben, kLongshot, kHead);  // sent before Cid's peer hears of the end
  Run(1);
  EXPECT_EQ(Agreed(ben, props::kDeaths), 0);
  EXPECT_EQ(Agreed(cid, props::kKills), 0);
  EXPECT_EQ(AgreedRoom(props::kTeamAScore), 0);
}

TEST_F(DamageTest, AKillIsCountedOnceTheKillerPostsTheFeedAndEarnsTheCashTheVictimWatchesAndRespawns) {
  Soldiers({{"Ann", props::team::kA}, {"Ben", props::team::kB}, {"Cid", props::team::kA}});
  const Player ann = players_[0], ben = players_[1], cid = players_[2];
  Arm(ben, kPrimarySection, 0);
  GameSettings& annSettings = Settings(*ann.peer);
  annSettings.currentScopeTexture = "Scope";  // aimed through a scope when the shot lands
  annSettings.currentFOV = 20;
  engine::GameObject* annSoldier = Rc(*ann.peer).Life().ourPlayer().Get();
  for (int shot = 0; shot < 3; ++shot) Hit(ben, ann, kRifle, kHead);
  Run(0.5);

  EXPECT_EQ(Agreed(ann, props::kDeaths), 1);
  EXPECT_EQ(Agreed(ben, props::kKills), 1);
  EXPECT_EQ(Agreed(ann, props::kKills), 0);
  EXPECT_EQ(AgreedRoom(props::kTeamBScore), 1);
  EXPECT_EQ(AgreedRoom(props::kTeamAScore), 0);
  // Only the killer's peer reports and earns, for a head hit.
  EXPECT_EQ(Links(ben).killReports, 1);
  EXPECT_EQ(KillsPaid(ben), std::vector<int>{kHead});
  EXPECT_TRUE(KillsPaid(ann).empty());
  EXPECT_TRUE(KillsPaid(cid).empty());
  for (const Player& p : {ann, ben, cid}) {
    ASSERT_FALSE(Rc(*p.peer).ActionReports().empty());
    const ActionReport& entry = Rc(*p.peer).ActionReports().back();
    EXPECT_EQ(entry.leftText, "Ben");
    EXPECT_EQ(entry.middleText, "[Rifle] -> Headshot");
    EXPECT_EQ(entry.rightText, "Ann");
    EXPECT_EQ(Copy(p, ann)->KillAnimations(), 1);
    const auto* motion = Copy(p, ann)->GetComponent<SoldierMotion>();
    EXPECT_TRUE(motion != nullptr && motion->playerKilled);
  }
  // The victim sees its body from outside, the death camera on the killer, no scope, no zoom.
  EXPECT_EQ(Links(ann).respawns, 1);
  EXPECT_EQ(Links(ann).lastKiller, ben.actor);
  EXPECT_FALSE(annSoldier->GetTransform().Find("FirstPersonView")->Object().ActiveSelf());
  EXPECT_FALSE(annSoldier->GetComponentInChildren<PlayerWeapons>(true)->Enabled());
  engine::GameObject* watched = Rc(*ann.peer).Life().cameraTarget().Get();
  ASSERT_NE(watched, nullptr);
  EXPECT_EQ(&watched->GetTransform().Root()->Object(), &Copy(ann, ben)->Object());
  EXPECT_TRUE(annSettings.currentScopeTexture.empty());
  EXPECT_EQ(annSettings.currentFOV, annSettings.defaultFOV);
  // A dead soldier is no living one: the buy window opens as without a soldier.
  EXPECT_FALSE(Rc(*ann.peer).Life().HasLivingSoldier());
  EXPECT_TRUE(Rc(*ben.peer).Life().HasLivingSoldier());

  // A second "KillPlayer" from the master counts nothing more.
  engine::Engine& master = *ann.peer;
  ASSERT_TRUE(Net(master).IsMasterClient());
  Send(ann, ann, kKillPlayer, ben.actor);
  Run(0.5);
  EXPECT_EQ(Agreed(ann, props::kDeaths), 1);
  EXPECT_EQ(Agreed(ben, props::kKills), 1);
  EXPECT_EQ(KillsPaid(ben).size(), 1u);
  EXPECT_EQ(Links(ann).respawns, 1);

  // The countdown brings a new soldier.
  ASSERT_TRUE(RunUntil(
      [&] {
        const engine::GameObject* s = Rc(*ann.peer).Life().ourPlayer().Get();
        return s != nullptr && s != annSoldier;
      },
      8));
  EXPECT_FALSE(Copy(ann, ann)->IsKilled());
}

// How often `fragment` occurs in `text`.
int Occurrences(const std::string& text, const std::string& fragment) {
  int n = 0;
  for (std::size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
  return n;
}

TEST_F(DamageTest, TheTracesShowTheShotTheHitsTheKillTheCashAndTheDeathCamera) {
  Soldiers({{"Ann", props::team::kA}, {"Ben", props::team::kB}, {"Cid", props::team::kA}});
  const Player ann = players_[0], ben = players_[1], cid = players_[2];
  std::ostringstream annOut, benOut, cidOut;
  skarnhold::TraceWriter annWriter(&annOut), benWriter(&benOut), cidWriter(&cidOut);
  skarnhold::MatchTrace annTrace(*ann.peer, annWriter), benTrace(*ben.peer, benWriter), cidTrace(*cid.peer, cidWriter);
  // The report of a process whose peers are all three.
  skarnhold::MatchReport report(*cid.peer);
  report.Watch(*ann.peer);
  report.Watch(*ben.peer);
  Arm(ben, kSecondarySection, 0);
  auto* weapons = Rc(*ben.peer).Life().ourPlayer().Get()->GetComponentInChildren<PlayerWeapons>(true);
  ASSERT_TRUE(RunUntil([&] { return weapons->currentSelectedWeapon->doneTaking; }, 3));
  // Ben fires at the sky; the hits are made for him.
  Settings(*ben.peer).input.SetLookDirection({0, 1000});
  Run(0.1);
  Settings(*ben.peer).input.SetLookDirection({0, 0});
  for (int shot = 0; shot < 3; ++shot) {
    weapons->currentSelectedWeapon->Fire();
    Hit(ben, ann, kSidearm, kHead, 2);
    Run(0.2);
  }
  Run(0.5);
  ASSERT_EQ(Agreed(ann, props::kDeaths), 1);

  const std::string a = std::to_string(ann.actor), b = std::to_string(ben.actor);
  const std::string shot = R"("type":"shot","shooter":)" + b + R"(,"shooterName":"Ben","weapon":"Sidearm","pellets":1)";
  const std::string hit = R"("type":"hit","shooter":)" + b + R"(,"shooterName":"Ben","victim":)" + a +
                          R"(,"victimName":"Ann","weapon":"Sidearm","part":0,"direction":2})";
  const std::string kill = R"("type":"kill","killer":)" + b + R"(,"killerName":"Ben","victim":)" + a +
                           R"(,"victimName":"Ann","weapon":"Sidearm","part":0})";
  // The shooter's own shot; the others play it on their copy of the shooter.
  EXPECT_EQ(Occurrences(benOut.str(), shot + "}"), 3) << benOut.str();
  EXPECT_EQ(Occurrences(annOut.str(), shot + R"(,"remote":true})"), 3) << annOut.str();
  EXPECT_EQ(Occurrences(cidOut.str(), shot + R"(,"remote":true})"), 3) << cidOut.str();
  // Every peer sees the three hits and the one death.
  for (const std::ostringstream* out : {&annOut, &benOut, &cidOut}) {
    EXPECT_EQ(Occurrences(out->str(), hit), 3) << out->str();
    EXPECT_EQ(Occurrences(out->str(), kill), 1) << out->str();
  }
  // Only the killer is paid, for the head; only the victim watches its killer.
  EXPECT_EQ(Occurrences(benOut.str(), R"("type":"cash","amount":150,"reason":"headshot kill","balance":150})"), 1)
      << benOut.str();
  EXPECT_EQ(Occurrences(annOut.str() + cidOut.str(), R"("type":"cash")"), 0);
  EXPECT_EQ(
      Occurrences(annOut.str(), R"("type":"deathcam","killer":)" + b + R"(,"killerName":"Ben","followsKiller":true})"),
      1)
      << annOut.str();
  EXPECT_EQ(Occurrences(benOut.str() + cidOut.str(), R"("type":"deathcam")"), 0);

  // Each counted once, from its own peer, though all three saw every hit and the death.
  std::ostringstream printed;
  report.Tally().Print(printed);
  EXPECT_EQ(printed.str(),
            "Match report (each player as its own peer saw it):\n"
            "  Ben: kills 1, deaths 0, accuracy 100% (3 of 3 shots), headshots 100% (3 of 3 hits), cash earned 150, "
            "spent 0\n"
            "  Cid: kills 0, deaths 0, accuracy - (no shots), headshots - (no hits), cash earned 0, spent 0\n"
            "  Ann: kills 0, deaths 1, accuracy - (no shots), headshots - (no hits), cash earned 0, spent 0\n");
}

TEST_F(DamageTest, AFallCountsADeathOnlyAndReadsFellDown) {
  Soldiers({{"Ann", props::team::kA}, {"Ben", props::team::kB}, {"Cid", props::team::kA}});
  const Player ann = players_[0], ben = players_[1], cid = players_[2];
  SetPlayerInt(*ann.peer, ben.actor, props::kPlayerHP, 40);
  Run(0.3);
  Copy(ben, ben)->GetComponent<FPSController>()->FallingDamageAlert(10);  // -50
  Run(0.5);
  EXPECT_EQ(Agreed(ben, props::kPlayerHP), -10);
  EXPECT_EQ(Agreed(ben, props::kDeaths), 1);
  EXPECT_EQ(Agreed(ben, props::kKills), 0);
  EXPECT_EQ(AgreedRoom(props::kTeamAScore), 0);
  EXPECT_EQ(AgreedRoom(props::kTeamBScore), 0);
  const ActionReport& entry = Rc(*cid.peer).ActionReports().back();
  EXPECT_EQ(entry.leftText + " " + entry.middleText + " " + entry.rightText, "Ben fell down");
  EXPECT_EQ(KillsPaid(ben), std::vector<int>{-35});  // the fall code, which pays nothing
  EXPECT_TRUE(KillsPaid(ann).empty());
  EXPECT_TRUE(KillsPaid(cid).empty());
}

TEST_F(DamageTest, ForgedMalformedDirectOutOfRangeAndTooFastClaimsChangeNothing) {
  Soldiers({{"Ann", props::team::kA}, {"Ben", props::team::kB}, {"Cid", props::team::kB}});
  const Player ann = players_[0], ben = players_[1], cid = players_[2];
  Arm(ben, kPrimarySection, 0);
  auto nothingHappened = [&](const char* what) {
    Run(0.5);
    EXPECT_EQ(Agreed(ann, props::kPlayerHP), 100) << what;
    EXPECT_EQ(Links(ann).hitDetectors, 0) << what;
    EXPECT_EQ(Flinches(ann), 0) << what;
    EXPECT_FALSE(KilledAnywhere(ann)) << what;
    EXPECT_EQ(Agreed(ann, props::kDeaths), 0) << what;
  };
  Send(cid, ann, kDamageRemote, std::vector<std::int32_t>{kRifle, kHead, 0}, ben.actor);
  nothingHappened("a forged killer");
  Send(ben, ann, kKillPlayer, ben.actor);
  nothingHappened("KillPlayer from a player who is not the master");
  for (const std::vector<std::int32_t>& record :
       {std::vector<std::int32_t>{}, {kRifle}, {kRifle, kHead}, {kRifle, kHead, 0, 9}})
    Send(ben, ann, kDamageRemote, record, ben.actor);
  nothingHappened("records of the wrong length");
  Send(ben, ann, kDamageRemote, std::vector<std::int32_t>{-500, kTorso, 0}, ben.actor);
  Send(ben, ann, kDamageRemote, std::vector<std::int32_t>{-100000, -35, -1}, ben.actor);
  nothingHappened("direct damage from another player");
  Send(ben, ann, kDamageRemote, std::vector<std::int32_t>{kLongshot, kHead, 0}, ben.actor);
  nothingHappened("a weapon the attacker does not hold");
  Arm(ben, kSpecialSection, 0);
  Send(ben, ann, kDamageRemote, std::vector<std::int32_t>{kKnife, kHead, 0}, ben.actor);
  nothingHappened("a stab from across the map");
  EXPECT_EQ(Copy(ann, ann)->LastRefusal(), HitVerdict::OutOfRange);

  // Faster than the rifle fires: a burst passes, the hits beyond it change nothing.
  Arm(ben, kPrimarySection, 0);
  for (int shot = 0; shot < 8; ++shot)
    Send(ben, ann, kDamageRemote, std::vector<std::int32_t>{kRifle, kLimbs, 0}, ben.actor);
  Run(0.5);
  EXPECT_EQ(Agreed(ann, props::kPlayerHP), 100 - 5 * 14);
  EXPECT_EQ(Copy(ann, ann)->LastRefusal(), HitVerdict::TooFast);
}

// Between a shooter and the master client lie two links (shooter to relay, relay to master):
// 100 ms on each makes the 200 ms a phone on a poor connection sees, with jitter and lost samples
// on the state stream.
constexpr net::LinkConditions kPoorConnection{.latency = 0.1, .jitter = 0.05, .loss = 0.05};

// The verdicts every peer's checks gave, "accepted" first.
std::vector<int> Verdicts(const std::vector<engine::Engine*>& peers) {
  std::vector<int> counts(kHitVerdicts, 0);
  for (engine::Engine* peer : peers)
    for (int v = 0; v < kHitVerdicts; ++v) counts[v] += peer->Get<HitChecks>().Count(static_cast<HitVerdict>(v));
  return counts;
}

std::string Describe(const std::vector<int>& counts) {
  std::string out;
  for (int v = 0; v < kHitVerdicts; ++v)
    out += std::string(VerdictName(static_cast<HitVerdict>(v))) + ": " + std::to_string(counts[v]) + "; ";
  return out;
}

// A duellist who plays honestly and aims perfectly: every shot its weapon fires lands on the
// opponent's copy, as this peer shows it, in the frame it is fired (the most hits honest play
// can claim, at the times it claims them); a stab only when that copy stands within the knife's
// reach. A shot whose own ray met the copy's hit boxes has made its claim already.
class PerfectAim : public MatchEventSink {
 public:
  PerfectAim(engine::Engine& peer, std::int32_t opponent) : peer_(peer), opponent_(opponent) {
    peer.Get<MatchEvents>().AddSink(*this);
  }
  ~PerfectAim() override { peer_.Get<MatchEvents>().RemoveSink(*this); }
  // The weapon that fires is the one in hand as it fires.
  void OnShot(const ShotEvent& e) override {
    if (e.thirdPerson || e.shooter != peer_.Get<net::NetworkClient>().LocalActor()) return;
    const DamageNetwork* own = SoldierOfActor(peer_, e.shooter);
    const PlayerWeapons* weapons = own != nullptr ? own->playerWeapons.Get() : nullptr;
    const FPSWeapon* inHand = weapons != nullptr ? weapons->currentSelectedWeapon.Get() : nullptr;
    if (inHand != nullptr)
      shots_.push_back({weapons->globalWeaponIndex, inHand->weaponName,
                        inHand->IsKnife() ? static_cast<float>(inHand->knifeRange) : 1e9f});
  }
  // After each frame: the claims of the shots fired in it.
  void Claim() {
    const DamageNetwork* own = SoldierOfActor(peer_, peer_.Get<net::NetworkClient>().LocalActor());
    DamageNetwork* target = SoldierOfActor(peer_, opponent_);
    int landed = 0;
    if (target != nullptr) {
      int boxHits = 0;
      for (const HitBox* box : target->Object().GetComponentsInChildren<HitBox>(true)) boxHits += box->HitCount();
      if (lastTarget_.Get() == &target->Object()) landed = boxHits - lastBoxHits_;
      lastTarget_ = &target->Object();
      lastBoxHits_ = boxHits;
    }
    for (const Shot& shot : shots_) {
      if (own == nullptr || target == nullptr || target->IsKilled()) continue;
      const engine::Vec3 gap = target->GetTransform().Position() - own->GetTransform().Position();
      if (glm::length(gap) > shot.reach) continue;
      if (landed > 0) --landed;
      else target->ApplyDamage({shot.weapon, HitBox::Limbs, 0});
      ++claims_[shot.name];
    }
    shots_.clear();
  }
  // The claims made, by weapon.
  const std::map<std::string, int>& Claims() const { return claims_; }

 private:
  struct Shot {
    int weapon;
    std::string name;
    float reach;
  };
  engine::Engine& peer_;
  std::int32_t opponent_;
  std::vector<Shot> shots_;
  engine::ObjectRef lastTarget_;
  int lastBoxHits_ = 0;
  std::map<std::string, int> claims_;
};

TEST_F(DamageTest, HonestFireOverAPoorConnectionIsNeverRefused) {
  Soldiers({{"Cid", props::team::kA}, {"Ann", props::team::kA}, {"Ben", props::team::kB}});
  const Player cid = players_[0], ann = players_[1], ben = players_[2];
  match_.Rig().Network().SetConditions(kPoorConnection);
  PerfectAim annAims(*ann.peer, ben.actor), benAims(*ben.peer, ann.actor);
  // Each soldier that is new steps into the duel, a knife's reach from the other's spot.
  std::vector<engine::ObjectRef> placed;
  const auto place = [&](const Player& p, engine::Vec3 at) {
    engine::GameObject* soldier = Rc(*p.peer).Life().ourPlayer().Get();
    if (soldier == nullptr || std::find(placed.begin(), placed.end(), engine::ObjectRef(soldier)) != placed.end())
      return false;
    soldier->GetTransform().SetPosition(at);
    placed.emplace_back(soldier);
    return true;
  };
  double t = 0;
  int benPlacedAt = 0;
  for (int frame = 0; t < 40; ++frame, t += kFrame) {
    place(ann, {-4, 0, -12});
    if (place(ben, {-2, 0, -12})) benPlacedAt = frame;
    // Ann goes through her weapons, two seconds each: rifle, knife, sidearm, and keeps the rifle
    // for the fight to the death; Ben keeps his rifle.
    const bool toTheDeath = t >= 18;
    const int slot = toTheDeath ? 1 : std::array{1, 3, 2}[static_cast<std::size_t>(t / 2) % 3];
    PlayerInput& annInput = Settings(*ann.peer).input;
    if (annInput.switchWeaponIndex() != slot) annInput.SelectWeaponSlot(slot);
    annInput.SetFiring(slot == 1 || frame % 2 == 0);  // held, or pressed again and again
    Settings(*ben.peer).input.SetFiring(toTheDeath || std::fmod(t, 3.0) < 1);  // in bursts at first
    // Ben runs towards Ann and back, between two spots within a knife's reach of hers, while she
    // turns on the spot.
    if (const engine::GameObject* soldier = Rc(*ben.peer).Life().ourPlayer().Get()) {
      const engine::Transform& at = soldier->GetTransform();
      engine::Vec3 way = engine::Vec3{((frame - benPlacedAt) / 20) % 2 == 0 ? -0.5f : -3.5f, 0, -12} - at.Position();
      way.y = 0;
      const float yaw = std::atan2(at.Forward().x, at.Forward().z) * engine::math::kRad2Deg;
      Settings(*ben.peer).input.SetMoveDirection(glm::length(way) > 0.1f ? bots::StickFor(glm::normalize(way), yaw)
                                                                         : engine::Vec2(0, 0));
    }
    annInput.SetLookDirection({2, 0});
    // At first the master keeps both alive, so that every weapon has its turn; then they fight
    // to the death, again and again, trading shots as soldiers fall.
    if (!toTheDeath && frame % 25 == 0)
      for (const Player& p : {ann, ben}) SetPlayerInt(*cid.peer, p.actor, props::kPlayerHP, 100);
    Run(kFrame);
    annAims.Claim();
    benAims.Claim();
  }
  const std::vector<int> verdicts = Verdicts({cid.peer, ann.peer, ben.peer});
  const int refused = std::accumulate(verdicts.begin() + 1, verdicts.end(), 0);
  EXPECT_EQ(refused, 0) << Describe(verdicts);
  // Every kind of check had honest claims to pass: each of Ann's weapons, a stab among them.
  for (const char* weapon : {"Rifle", "Knife", "Sidearm"})
    EXPECT_GE(annAims.Claims().count(weapon) ? annAims.Claims().at(weapon) : 0, 5) << weapon;
  EXPECT_GE(benAims.Claims().at("Rifle"), 40);
  EXPECT_GE(Agreed(ann, props::kDeaths) + Agreed(ben, props::kDeaths), 5);  // trades among them
}

TEST_F(DamageTest, OverAPoorConnectionAForgedRateOrRangeIsStillRefused) {
  Soldiers({{"Cid", props::team::kA}, {"Ann", props::team::kA}, {"Ben", props::team::kB}});
  const Player cid = players_[0], ann = players_[1], ben = players_[2];
  match_.Rig().Network().SetConditions(kPoorConnection);
  const HitChecks& master = cid.peer->Get<HitChecks>();
  Arm(ann, kPrimarySection, 0);
  // Three hits for every shot the rifle fires, for a second (the master keeps Ben alive).
  for (int step = 0; step < 10; ++step) {
    for (int i = 0; i < 3; ++i) Hit(ann, ben, kRifle, kLimbs);
    Run(0.1);
    SetPlayerInt(*cid.peer, ben.actor, props::kPlayerHP, 100);
  }
  Run(0.5);
  // The budget of a bunch and then one a shot's time: about half are refused.
  EXPECT_GE(master.Count(HitVerdict::TooFast), 12) << Describe(Verdicts({cid.peer}));
  EXPECT_LE(master.Count(HitVerdict::Accepted), 18) << Describe(Verdicts({cid.peer}));
  // A stab from across the map (the soldiers stand at their spawn points).
  Arm(ann, kSpecialSection, 0);
  Hit(ann, ben, kKnife, kTorso);
  Run(0.6);
  EXPECT_EQ(master.Count(HitVerdict::OutOfRange), 1) << Describe(Verdicts({cid.peer}));
  EXPECT_FALSE(KilledAnywhere(ben));
}

TEST_F(DamageTest, WhenTheMasterLeavesMidFightTheNewMasterGoesOnFromThePropertysHealth) {
  Soldiers({{"Ann", props::team::kA}, {"Ben", props::team::kB}, {"Cid", props::team::kA}});
  const Player ann = players_[0], ben = players_[1], cid = players_[2];
  ASSERT_TRUE(Net(*ann.peer).IsMasterClient());
  Arm(ann, kPrimarySection, 0);
  Arm(cid, kPrimarySection, 0);
  Hit(ann, ben, kRifle, kTorso);
  Run(0.3);
  EXPECT_EQ(Agreed(ben, props::kPlayerHP), 78);
  Leave(*ann.peer);
  players_.erase(players_.begin());
  ASSERT_TRUE(RunUntil([&] { return Net(*ben.peer).IsMasterClient() || Net(*cid.peer).IsMasterClient(); }, 5));
  Run(0.3);
  Hit(cid, ben, kRifle, kTorso);
  Run(0.3);
  EXPECT_EQ(Agreed(ben, props::kPlayerHP), 56);
  for (int shot = 0; shot < 3; ++shot) Hit(cid, ben, kRifle, kTorso);
  Run(0.5);
  EXPECT_EQ(Agreed(ben, props::kDeaths), 1);
  EXPECT_EQ(Agreed(cid, props::kKills), 1);
}

TEST_F(DamageTest, APlayerCannotMakeItselfUnkillableOrCountItsOwnKills) {
  Soldiers({{"Ann", props::team::kA}, {"Ben", props::team::kB}, {"Cid", props::team::kA}});
  const Player ben = players_[1], cid = players_[2];
  ASSERT_TRUE(Net(*cid.peer).SetLocalPlayerProperties(
      net::Table{{std::string(props::kPlayerHP), net::Value(5000)}, {std::string(props::kKills), net::Value(40)}}));
  Run(0.5);
  EXPECT_EQ(Agreed(cid, props::kPlayerHP), 100);  // the relay refused it, and the writer's copy is put back
  EXPECT_EQ(Agreed(cid, props::kKills), 0);
  Arm(ben, kPrimarySection, 0);
  for (int shot = 0; shot < 3; ++shot) Hit(ben, cid, kRifle, kHead);
  Run(0.5);
  EXPECT_EQ(Agreed(cid, props::kDeaths), 1);
}

TEST_F(DamageTest, AFeedEntryThatDoesNotNameItsSenderIsDroppedEverywhere) {
  Soldiers({{"Ann", props::team::kA}, {"Ben", props::team::kB}, {"Cid", props::team::kA}});
  const Player ben = players_[1];
  auto* rc = Rc(*ben.peer).GetComponent<net::NetworkIdentity>();
  ASSERT_TRUE(rc->Rpc(std::string(kPostActivityRemote), net::RpcTarget::All, std::string("Ann"),
                      std::string("[Longshot] -> Headshot"), std::string("Cid"), 1, 1));
  ASSERT_TRUE(rc->Rpc(std::string(kPostActivityRemote), net::RpcTarget::All, std::string(),
                      std::string("Cid left room"), std::string(), 0, 0));
  Run(0.5);
  for (const Player& p : players_)
    for (const ActionReport& entry : Rc(*p.peer).ActionReports()) {
      EXPECT_NE(entry.middleText, "[Longshot] -> Headshot");
      EXPECT_NE(entry.middleText, "Cid left room");
    }
  ASSERT_TRUE(rc->Rpc(std::string(kPostActivityRemote), net::RpcTarget::All, std::string("Ben"), std::string("[Rifle]"),
                      std::string("Cid"), 2, 1));
  Run(0.5);
  for (const Player& p : players_) EXPECT_EQ(Rc(*p.peer).ActionReports().back().leftText, "Ben");
}

}  // namespace
}  // namespace game::testing
