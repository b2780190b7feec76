// Long matches of eight bots: two team rounds with the master client leaving in the middle of
// the second, and a free-for-all round with a kill limit. At the end every peer still in the
// room must agree on the scores, no soldier may have had more than full health, and no peer may
// have logged an error.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/bots/soak_fixture.h"

namespace game::testing {
namespace {

TEST(BotSoakTest, TwoTeamRoundsWithTheMasterLeavingEndInAgreement) { PlayTeamRounds(17); }

TEST(BotSoakTest, AFreeForAllRoundWithAKillLimitEndsInAgreement) {
  RoomSpec spec;
  spec.mode = "FFA";
  spec.roundDuration = 180;  // long enough that the kill limit ends it
  spec.killLimit = 10;
  spec.teamASpawns = 8;
  Soak soak(23, spec);
  EXPECT_TRUE(soak.PlayRounds(1, 240));
  soak.Match().Advance(1);
  soak.ExpectAgreement();
  soak.ExpectAFeedEntryPerDeath();
  // The round ended at its kill limit: somebody reached it.
  const net::RoomState* room = soak[0].Net().CurrentRoom();
  ASSERT_NE(room, nullptr);
  int best = 0;
  for (const net::Player& p : room->players) best = std::max(best, p.properties.GetInt(props::kKills));
  EXPECT_GE(best, spec.killLimit);
  EXPECT_LE(soak.MaxHealth(), props::kDefaultHealth);
  soak.ExpectCleanLogs();
}

}  // namespace
}  // namespace game::testing
