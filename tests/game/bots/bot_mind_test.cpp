// The bot's decisions on made-up senses: reaction, aim error while tracking, bursts, retreat,
// hunting, and what it does about its ammunition.
#include "game/bots/bot_mind.h"

#include <gtest/gtest.h>

#include "game/bots/view_angles.h"

namespace game::bots {
namespace {

constexpr float kFrame = 1.0f / 60;

// A bot at the origin looking along +z with a full rifle; an enemy 15 units ahead.
BotSenses Armed(double now) {
  BotSenses s;
  s.now = now;
  s.dt = kFrame;
  s.eye = {0, 1.6f, 0};
  s.clip = 30, s.reserve = 90, s.clipCapacity = 30;
  return s;
}
Sighting Enemy(std::int32_t actor = 2, engine::Vec3 at = {0, 1.6f, 15}) { return {actor, at, at.z}; }

// Runs the mind with the enemy in view, its look applied at once; the first time it fires.
double FirstShot(BotMind& mind, double seconds) {
  ViewAngles view;
  for (double t = 0; t < seconds; t += kFrame) {
    BotSenses s = Armed(t);
    s.view = view;
    s.enemies = {Enemy()};
    const BotIntent intent = mind.Think(s);
    if (intent.look) view = *intent.look;
    if (intent.fire) return t;
  }
  return -1;
}

TEST(BotMindTest, ItFiresOnlyAfterItsReactionTimeAndFasterAtHigherSkill) {
  for (int level = BotSkill::kLowest; level <= BotSkill::kHighest; ++level) {
    BotMind mind(SkillLevel(level), 7);
    const double shot = FirstShot(mind, 5);
    ASSERT_GE(shot, 0) << "level " << level;
    EXPECT_GE(shot, mind.Skill().reactionSeconds - 1e-3) << "level " << level;
  }
  BotMind slow(SkillLevel(1), 7), fast(SkillLevel(5), 7);
  EXPECT_LT(FirstShot(fast, 5), FirstShot(slow, 5));
}

TEST(BotMindTest, TheAimErrorShrinksWhileTrackingAndSkillBringsItIn) {
  for (int level = BotSkill::kLowest; level <= BotSkill::kHighest; ++level) {
    const BotSkill s = SkillLevel(level);
    EXPECT_GT(AimErrorAfter(s, 0), AimErrorAfter(s, 1)) << level;
    EXPECT_LT(AimErrorAfter(s, 10), 0.2f * AimErrorAfter(s, 0)) << level;
  }
  EXPECT_GT(SkillLevel(1).aimErrorDegrees, SkillLevel(5).aimErrorDegrees);
  EXPECT_EQ(SkillLevel(-4).level, BotSkill::kLowest);
  EXPECT_EQ(SkillLevel(99).level, BotSkill::kHighest);

  BotMind mind(SkillLevel(2), 11);
  const ViewAngles exact = AnglesTo({0, 1.6f, 0}, Enemy().aimPoint);
  float early = 0, late = 0;
  for (int frame = 0; frame < 600; ++frame) {
    BotSenses s = Armed(frame * kFrame);
    s.enemies = {Enemy()};
    const float off = AngleBetween(*mind.Think(s).look, exact);
    if (frame == 0) early = off;
    if (frame == 599) late = off;
  }
  EXPECT_GT(early, 5 * late);
}

TEST(BotMindTest, ItFiresInBurstsAndStopsWhenTheTargetIsGone) {
  BotMind mind(SkillLevel(3), 5);
  ViewAngles view;
  int switches = 0;
  bool last = false;
  for (int frame = 0; frame < 300; ++frame) {
    BotSenses s = Armed(frame * kFrame);
    s.view = view;
    s.enemies = {Enemy()};
    const BotIntent intent = mind.Think(s);
    view = *intent.look;
    if (intent.fire != last) ++switches;
    last = intent.fire;
  }
  EXPECT_GE(switches, 4);  // on, off, on, off...
  BotSenses gone = Armed(5.0);
  gone.view = view;
  const BotIntent after = mind.Think(gone);
  EXPECT_FALSE(after.fire);
}

TEST(BotMindTest, HurtItBacksAwayAndAfterLosingSightItHuntsTheLastPlace) {
  BotMind mind(SkillLevel(3), 5);
  BotSenses s = Armed(0);
  s.enemies = {Enemy(2, {0, 1.6f, 15})};
  s.health = 10;
  const BotIntent retreat = mind.Think(s);
  EXPECT_EQ(retreat.mode, BotIntent::Mode::Retreat);
  ASSERT_TRUE(retreat.goal);
  EXPECT_LT(retreat.goal->z, -5);  // away from the enemy

  BotSenses later = Armed(2);
  const BotIntent hunt = mind.Think(later);
  EXPECT_EQ(hunt.mode, BotIntent::Mode::Hunt);
  ASSERT_TRUE(hunt.goal);
  EXPECT_NEAR(hunt.goal->z, 15, 1e-3);
  BotSenses bored = Armed(2 + BotMind::kHuntSeconds + 1);
  EXPECT_EQ(mind.Think(bored).mode, BotIntent::Mode::Roam);

  BotSenses heard = Armed(30);
  heard.heardShot = engine::Vec3{-20, 1, 3};
  const BotIntent towards = mind.Think(heard);
  EXPECT_EQ(towards.mode, BotIntent::Mode::Hunt);
  EXPECT_NEAR(towards.goal->x, -20, 1e-3);
}

TEST(BotMindTest, AmmunitionReloadsWhenEmptyOrQuietAndSwitchesWhenDry) {
  struct Case {
    int clip, reserve;
    bool enemy, reloading;
    bool reload, switchWeapon;
  };
  const Case cases[] = {
      {0, 30, true, false, true, false},  // empty: reload even in a fight
      {10, 30, false, false, true, false},  // a third left and nobody about
      {10, 30, true, false, false, false},  // not in the middle of a fight
      {0, 30, false, true, false, false},  // already reloading
      {0, 0, false, false, false, true},  // dry: another weapon
  };
  for (const Case& c : cases) {
    BotMind mind(SkillLevel(3), 1);
    BotSenses s = Armed(0);
    s.clip = c.clip, s.reserve = c.reserve, s.reloading = c.reloading;
    if (c.enemy) s.enemies = {Enemy()};
    const BotIntent intent = mind.Think(s);
    EXPECT_EQ(intent.reload, c.reload) << c.clip << "/" << c.reserve;
    EXPECT_EQ(intent.switchWeapon, c.switchWeapon) << c.clip << "/" << c.reserve;
  }
}

}  // namespace
}  // namespace game::bots
