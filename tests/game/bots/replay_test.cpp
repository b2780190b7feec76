// The same seed plays the same match of eight bots: the hash of every peer's feed, the soldiers'
// positions and the scores is the same twice, and another seed's differs.
#include <gtest/gtest.h>

#include "tests/game/bots/soak_fixture.h"

namespace game::testing {
namespace {

TEST(BotReplayTest, TheSameSeedPlaysTheSameMatch) {
  const std::uint64_t first = PlayTeamRounds(17);
  EXPECT_EQ(PlayTeamRounds(17), first);
  EXPECT_NE(PlayTeamRounds(18), first);
}

}  // namespace
}  // namespace game::testing
