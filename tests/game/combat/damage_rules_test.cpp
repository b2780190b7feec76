// The arithmetic of a hit, the master's count of a death and the checks a hit claim passes, on
// their own.
#include "game/combat/damage_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "game/combat/hit_checks.h"
#include "game/combat/kill_bookkeeping.h"
#include "game/combat/weapon_set.h"
#include "game/settings/properties.h"

namespace game {
namespace {

// The ends of the 32-bit range are passed in as indexes, health and kill counts, because plain
// negation, subtraction or adding one would overflow there.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(DamageRules, TheHitDirectionFollowsTheSideOfTheBodyAndKeepsItsValueOnTheBandsEdge) {
  // The band is 0.14 wide on each side of the body's middle. Inside it the sign of z chooses front
  // or back, and z = 0 counts as back; outside it the sign of x chooses left or right, whatever z
  // is. At exactly 0.14 neither applies and the second argument comes back, here 0.
  struct Case {
    engine::Vec3 local;
    int expected;
  } cases[] = {
      {{0, 1, 0.3f}, damage::kFront},
      {{0.1f, 1, -0.3f}, damage::kBack},
      {{-0.139f, 1, 0}, damage::kBack},
      {{-0.2f, 1, 0.3f}, damage::kLeft},
      {{0.2f, 1, -0.3f}, damage::kRight},
      {{0.14f, 1, 0.3f}, 0},
      {{-0.14f, 1, 0.3f}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(damage::HitDirection(c.local, 0), c.expected) << c.local.x << "," << c.local.z;
}

TEST(DamageRules, AHitCostsTheBodyPartsDamageAShotgunPelletAFifthAndAnIndexOutsideTheListItsMagnitude) {
  WeaponSet rifle;
  rifle.headDamage = 40;
  rifle.torsoDamage = 15;
  rifle.limbsDamage = 9;
  WeaponSet shotgun = rifle;
  shotgun.fireType = FireType::Shotgun;
  shotgun.headDamage = 30;
  shotgun.torsoDamage = 14;
  // With an entry, part 0 is the head, 1 the torso and any other number, such as 7, the limbs. A
  // shotgun pellet takes a fifth in whole numbers: 30 / 5 = 6 and 14 / 5 = 2. Without an entry the
  // index itself is the damage, so -60 costs 60, and the magnitude is capped at kMaxHitDamage.
  struct Case {
    const WeaponSet* entry;
    std::int32_t index, part;
    int expected;
  } cases[] = {
      {&rifle, 0, 0, 40},
      {&rifle, 0, 1, 15},
      {&rifle, 0, 2, 9},
      {&rifle, 0, 7, 9},
      {&shotgun, 3, 0, 6},
      {&shotgun, 3, 1, 2},
      {nullptr, -60, -35, 60},
      {nullptr, 1000, 1, 1000},
      {nullptr, kMin, -35, damage::kMaxHitDamage},
      {nullptr, kMax, 1, damage::kMaxHitDamage},
  };
  for (const Case& c : cases) EXPECT_EQ(damage::HitDamage(c.entry, c.index, c.part), c.expected) << c.index;
  WeaponSet negative = rifle;
  negative.torsoDamage = -50;  // a damaged table heals nobody
  EXPECT_EQ(damage::HitDamage(&negative, 0, 1), 0);
  // Seven pellets on the head with 30 head damage cost 42.
  int hp = 100;
  for (int pellet = 0; pellet < 7; ++pellet) hp = damage::HealthAfter(hp, damage::HitDamage(&shotgun, 3, 0));
  EXPECT_EQ(hp, 58);
}

// Health is first brought into -1 to 100 and damage into 0 to kMaxHitDamage, and only then
// subtracted. So 5000 is read as 100 and 100 - 100 = 0, while a negative damage is read as 0 and
// leaves 100. The result itself is not cut off at zero: 40 - 50 gives -10.
TEST(DamageRules, HealthIsReadWithinItsRangeSoNoArithmeticOverflowsAndZeroIsDead) {
  EXPECT_EQ(damage::HealthAfter(15, 15), 0);
  EXPECT_EQ(damage::HealthAfter(40, 50), -10);
  EXPECT_EQ(damage::HealthAfter(5000, 100), 0);  // a player's own write cannot make it unkillable
  EXPECT_EQ(damage::HealthAfter(kMin, kMax), -1 - damage::kMaxHitDamage);
  EXPECT_EQ(damage::HealthAfter(kMax, kMin), 100);
}

// With the default of -1 the kills property is left out altogether, as for a player who has not
// scored yet, so the tests can cover a missing count as well as a stored one.
net::Player PlayerWith(std::int32_t actor, int team, int kills = -1) {
  net::Player p{.actor = actor, .name = "P" + std::to_string(actor), .properties = {}};
  p.properties.Set(props::kTeam, net::Value(team));
  if (kills >= 0) p.properties.Set(props::kKills, net::Value(kills));
  return p;
}

TEST(KillBookkeeping, TheMasterCountsTheDeathTheKillAndInTdmTheKillersTeam) {
  // Player 1 is on team 1 with 2 kills, player 2 is on team 2 with no kills property, and player 3
  // already stands at the largest count for the saturation check.
  const std::vector<net::Player> players{PlayerWith(1, 1, 2), PlayerWith(2, 2), PlayerWith(3, 1, kMax)};
  net::Table room;
  room.Set(props::kTeamAScore, net::Value(4));

  // The arguments name the victim first and then the killer. The writes come back in the same
  // order, so players[0] is the victim's death and players[1] the killer's kill. They hold new
  // totals and not increments: 2 kills become 3 and the score 4 becomes 5.
  const KillWrites tdm = CountDeath(players, room, 2, 1, props::kModeTDM);
  ASSERT_EQ(tdm.players.size(), 2u);
  EXPECT_EQ(tdm.players[0].first, 2);
  EXPECT_EQ(tdm.players[0].second.GetInt(props::kDeaths), 1);
  EXPECT_EQ(tdm.players[1].second.GetInt(props::kKills), 3);
  ASSERT_TRUE(tdm.room.has_value());
  EXPECT_EQ(tdm.room->GetInt(props::kTeamAScore), 5);
  EXPECT_FALSE(tdm.room->Contains(props::kTeamBScore));

  const KillWrites byB = CountDeath(players, room, 1, 2, props::kModeTDM);
  ASSERT_TRUE(byB.room.has_value());
  // The default of -9 shows that the score was really written, as a missing key would not read as
  // 1.
  EXPECT_EQ(byB.room->GetInt(props::kTeamBScore, -9), 1);  // absent counts as 0

  const KillWrites ffa = CountDeath(players, room, 2, 3, props::kModeFFA);
  ASSERT_EQ(ffa.players.size(), 2u);
  EXPECT_EQ(ffa.players[1].second.GetInt(props::kKills), kMax);  // saturates
  EXPECT_FALSE(ffa.room.has_value());

  // Victim and killer are the same actor, which is how a fall arrives. It must earn neither a kill
  // nor a team point.
  const KillWrites fall = CountDeath(players, room, 1, 1, props::kModeTDM);
  ASSERT_EQ(fall.players.size(), 1u);  // the death only
  EXPECT_FALSE(fall.room.has_value());

  const KillWrites killerLeft = CountDeath(players, room, 1, 9, props::kModeTDM);
  EXPECT_EQ(killerLeft.players.size(), 1u);
  EXPECT_FALSE(killerLeft.room.has_value());
  // Without the victim nothing is written, not even the kill for a killer who is still in the
  // room.
  EXPECT_TRUE(CountDeath(players, room, 9, 1, props::kModeTDM).players.empty());  // the victim left
}

class HitChecksTest : public ::testing::Test {
 protected:
  // The starting claim passes every check: it names the weapon in hand, the teams differ, and the
  // victim stands 50 away with a range of 100. Each test then changes only what it is about, so a
  // refusal has one cause.
  HitChecksTest() {
    attacker.hasSoldier = true;
    attacker.alive = true;
    attacker.weapon = 2;
    attacker.team = 1;
    attacker.position = {0, 0, 0};
    claim = {
        .attacker = 5, .victim = 6, .weaponIndex = 2, .bodyPart = 1, .victimTeam = 2, .victimPosition = {0, 0, 50}};
    rifle = {.fireRate = 0.1f, .pellets = 1, .range = 100};
  }
  HitVerdict Check(double now, const HitClaim& c, const WeaponLimits* w, const char* mode = "TDM") {
    return checks.Check(now, c, attacker, w, mode);
  }
  // Remembers how much each attacker has fired between calls, so the order and times of the Check
  // calls in a test matter. Every test gets a new fixture and with it a full budget.
  HitChecks checks;
  AttackerView attacker;
  HitClaim claim;
  WeaponLimits rifle;
};

TEST_F(HitChecksTest, DirectDamageIsOnlyTheVictimsOwnFallAndTeammatesAreRefusedInTdmOnly) {
  HitClaim foreign = claim;
  // A negative index claims damage directly instead of naming a weapon, so no weapon limits are
  // passed. It is accepted only if attacker and victim are the same and the body part marks a
  // fall; the second claim below meets just the first condition.
  foreign.weaponIndex = -500;
  EXPECT_EQ(Check(0, foreign, nullptr), HitVerdict::ForeignDirect);
  HitClaim ownShot = foreign;
  ownShot.attacker = ownShot.victim;
  EXPECT_EQ(Check(0, ownShot, nullptr), HitVerdict::ForeignDirect);  // not marked as a fall
  HitClaim fall = ownShot;
  fall.bodyPart = damage::kFallBodyPart;
  EXPECT_EQ(Check(0, fall, nullptr), HitVerdict::Accepted);

  HitClaim mate = claim;
  mate.victimTeam = attacker.team;
  EXPECT_EQ(Check(0, mate, &rifle), HitVerdict::Teammate);
  EXPECT_EQ(Check(0, mate, &rifle, "FFA"), HitVerdict::Accepted);
}

TEST_F(HitChecksTest, EachCheckAcceptsJustInsideItsLimitAndRefusesJustOutside) {
  // The attacker's weapon, or the one before it within the grace after a switch.
  attacker.previousWeapon = 1;
  // The times in this test only move forward and lie far enough apart that the firing budget never
  // runs out and hides the check being tried.
  attacker.weaponChangedAt = 10;
  HitClaim previous = claim;
  previous.weaponIndex = 1;
  EXPECT_EQ(Check(10 + HitChecks::kWeaponGraceSeconds - 0.01, previous, &rifle), HitVerdict::Accepted);
  EXPECT_EQ(Check(10 + HitChecks::kWeaponGraceSeconds + 0.01, previous, &rifle), HitVerdict::WrongWeapon);
  HitClaim other = claim;
  // Weapon 3 is neither the one in hand, 2, nor the one before it, 1.
  other.weaponIndex = 3;
  EXPECT_EQ(Check(20, other, &rifle), HitVerdict::WrongWeapon);

  // The range.
  HitClaim edge = claim;
  edge.victimPosition = {0, 0, 99.9f};
  EXPECT_EQ(Check(30, edge, &rifle), HitVerdict::Accepted);
  edge.victimPosition = {0, 0, 100.1f};
  EXPECT_EQ(Check(31, edge, &rifle), HitVerdict::OutOfRange);

  // A soldier that died a moment ago still trades; later, or with none, it does not.
  attacker.alive = false;
  attacker.diedAt = 40;
  EXPECT_EQ(Check(40 + HitChecks::kTradeSeconds - 0.01, claim, &rifle), HitVerdict::Accepted);
  EXPECT_EQ(Check(40 + HitChecks::kTradeSeconds + 0.01, claim, &rifle), HitVerdict::AttackerDead);
  attacker.hasSoldier = false;
  EXPECT_EQ(Check(50, claim, &rifle), HitVerdict::AttackerDead);
}

TEST_F(HitChecksTest, HitsComeNoFasterThanTheWeaponFiresWithABurstForBunchedDeliveryAndPelletsCounted) {
  // A full budget holds half a second of firing: five rifle shots at once, not six.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Check(100, claim, &rifle), HitVerdict::Accepted) << i;
  // Half a second at 0.1 s a shot is 0.5 / 0.1 = 5 hits, and all five were spent at the same
  // moment.
  EXPECT_EQ(Check(100, claim, &rifle), HitVerdict::TooFast);
  // Then one per fire interval.
  EXPECT_EQ(Check(100.099, claim, &rifle), HitVerdict::TooFast);
  // After 0.101 s just over one hit has come back, where 0.099 s gave just under one. The refused
  // claims in between must cost nothing, or this one would fail too.
  EXPECT_EQ(Check(100.101, claim, &rifle), HitVerdict::Accepted);
  // Steady fire at the rate is never refused.
  for (int i = 1; i <= 50; ++i) EXPECT_EQ(Check(100.101 + i * 0.1, claim, &rifle), HitVerdict::Accepted) << i;

  // A shotgun's shot is seven hits; its budget is three shots.
  WeaponLimits shotgun{.fireRate = 1.0f, .pellets = 7, .range = 100};
  HitClaim blast = claim;
  // Another attacker number, so that the rifle shots above have not touched this budget.
  blast.attacker = 7;
  for (int i = 0; i < 21; ++i) EXPECT_EQ(Check(200, blast, &shotgun), HitVerdict::Accepted) << i;
  EXPECT_EQ(Check(200, blast, &shotgun), HitVerdict::TooFast);
  // In 1.01 s about 1.01 * 7 = 7.07 hits come back, enough for the seven pellets of one shot but
  // not for an eighth.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Check(201.01, blast, &shotgun), HitVerdict::Accepted) << i;
  EXPECT_EQ(Check(201.01, blast, &shotgun), HitVerdict::TooFast);
}

}  // namespace
}  // namespace game
