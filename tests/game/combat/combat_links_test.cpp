// The kill-payment entry points the kill flow calls on the killer's and the winner's peer.
#include "game/combat/combat_links.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"

namespace game {
namespace {

TEST(CombatLinks, AKillPaysByItsLastHitAndNeverAsARoundWin) {
  engine::Engine engine;
  CombatLinks links(engine);
  std::vector<int> forwarded;
  links.addKillCash = [&](int part) { forwarded.push_back(part); };
  // Head, torso, limbs go through as they are; a kill with no recorded hit (-1) pays as a body
  // hit; a fall (-35) is handed on for the economy to refuse.
  for (int part : {0, 1, 2, -1, -35}) links.AddKillCash(part);
  EXPECT_EQ(forwarded, (std::vector<int>{0, 1, 2, 1, -35}));
  EXPECT_EQ(links.killsPaid(), forwarded);
}

TEST(CombatLinks, UnfilledPaymentLinksRecordTheCallAndChangeNothing) {
  engine::Engine engine;
  CombatLinks links(engine);
  links.AddKillCash(0);
  links.AddCashDelayed();
  EXPECT_EQ(links.killsPaid(), std::vector<int>{0});
  EXPECT_EQ(links.delayedPaymentsStarted(), 1);
  EXPECT_EQ(links.Cash(), 0);

  int started = 0;
  links.addCashDelayed = [&] { ++started; };
  links.AddCashDelayed();
  EXPECT_EQ(started, 1);
}

}  // namespace
}  // namespace game
