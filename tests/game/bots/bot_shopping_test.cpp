// Bots at the buy window, as a player uses it: opened with its key in the buy time after a spawn,
// the section's tab pressed, the preferred weapon bought by its button, the price charged and the
// weapon in hand; and with too little cash, nothing bought.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "game/bots/bot.h"
#include "game/bots/shop_choice.h"
#include "game/combat/combat_links.h"
#include "game/combat/player_weapons.h"
#include "game/match/cash_economy.h"
#include "game/match/room_controller.h"
#include "game/player/fps_controller.h"
#include "game/player/soldier_ownership.h"
#include "testing/match/match_harness.h"

namespace game::testing {
namespace {

using bots::Bot;
using bots::BotOptions;
using bots::ShopOffer;

CashEconomy& Cash(Peer& p) { return *p.Engine().FindObjectOfType<RoomController>()->GetComponent<CashEconomy>(); }

PlayerWeapons* Weapons(Peer& p) {
  FPSController* soldier = FindLocalSoldier(p.Engine());
  return soldier != nullptr ? soldier->Object().GetComponentInChildren<PlayerWeapons>(true) : nullptr;
}

std::string InHand(Peer& p) {
  const PlayerWeapons* w = Weapons(p);
  const auto shown = w != nullptr ? w->WeaponInHand() : std::nullopt;
  return shown ? shown->weaponName : "(none)";
}

TEST(BotShoppingTest, ABotBuysTheWeaponsItsSkillPrefersAndPaysTheirPrices) {
  struct Case {
    int skill;
    int cash;  // at least this much before it spawns
    int spent;
    std::string inHand;  // the last weapon bought is drawn
  };
  // Prices: Compact SMG 1500, Scatter Gun 1800, Longshot 3000, Heavy Revolver 700.
  const Case cases[] = {
      {1, 1600, 1500, "Compact SMG"},  // rounds to spare; no pistol it prefers to its own
      {5, 3700, 3700, "Heavy Revolver"},  // the Longshot, then the revolver with the rest
      {5, 2000, 1800, "Scatter Gun"},  // the best it can pay for
      {5, 150, 0, "Rifle"},  // looks, and can pay for nothing
      {3, 0, 0, "Rifle"},  // no cash: no look either
  };
  for (const Case& c : cases) {
    const std::string what = "skill " + std::to_string(c.skill) + ", cash " + std::to_string(c.cash);
    MatchHarness match(21, 1.0 / 50);
    Peer& peer = match.JoinRoom("Ann");
    while (Cash(peer).GetCash() < c.cash) peer.Engine().Get<CombatLinks>().AddKillCash(1);
    const int before = Cash(peer).GetCash();
    Bot& bot = peer.Engine().Emplace<Bot>(BotOptions{.skill = c.skill, .lobby = {}, .seed = 3});
    bool opened = false;
    ASSERT_TRUE(match.RunUntil([&] { return Weapons(peer) != nullptr && InHand(peer) != "(none)"; }, 20)) << what;
    // The buy time is long; what it buys it buys in its first seconds.
    match.RunUntil(
        [&] {
          opened = opened || bot.LastAction() == "key buy menu";
          return false;
        },
        8);
    EXPECT_EQ(Cash(peer).GetCash(), before - c.spent) << what;
    EXPECT_EQ(InHand(peer), c.inHand) << what;
    EXPECT_EQ(opened, c.cash > 0) << what;
    EXPECT_FALSE(peer.Engine().FindObjectOfType<RoomController>()->Windows().IsOpen(RoomWindow::Buy)) << what;
    for (const std::string& line : peer.LogLines()) EXPECT_EQ(line.find("rror"), std::string::npos) << line;
  }
}

TEST(BotShoppingTest, ItPrefersAWeaponToItsOwnOnlyWhenItCanPayAndItSuitsItsSkill) {
  const auto offer = [](const char* name, int clip, int head, bool equipped, bool buyable) {
    return ShopOffer{name, 0, clip, head, equipped, buyable};
  };
  const std::vector<ShopOffer> primaries = {offer("Rifle", 30, 40, true, false), offer("SMG", 32, 30, false, true),
                                            offer("Shotgun", 8, 100, false, true),
                                            offer("Sniper", 5, 200, false, false)};
  const auto pick = [](int level, const std::vector<ShopOffer>& offers) {
    const auto i = bots::PreferredOffer(bots::SkillLevel(level), offers);
    return i ? offers[*i].name : std::string("-");
  };
  EXPECT_EQ(pick(1, primaries), "SMG");
  EXPECT_EQ(pick(5, primaries), "Shotgun");  // the sniper's is out of its reach
  std::vector<ShopOffer> all = primaries;
  all[3].buyable = true;
  EXPECT_EQ(pick(5, all), "Sniper");
  // Nothing it likes more than what it has.
  EXPECT_EQ(pick(1, {offer("Pistol", 12, 34, true, false), offer("Revolver", 6, 80, false, true)}), "-");
  EXPECT_EQ(pick(5, {offer("Pistol", 12, 34, true, false), offer("Revolver", 6, 80, false, true)}), "Revolver");
  EXPECT_EQ(pick(3, {}), "-");
}

}  // namespace
}  // namespace game::testing
