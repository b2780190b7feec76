#include "game/player/spawn_choice.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/core/random.h"

namespace game {
namespace {

// Draws many picks and counts how often each (team, index) comes up.
std::map<std::pair<int, std::size_t>, int> Histogram(std::string_view mode, int team, std::size_t a, std::size_t b,
                                                     int draws) {
  engine::Random random(7);
  std::map<std::pair<int, std::size_t>, int> counts;
  for (int i = 0; i < draws; ++i) {
    auto pick = ChooseSpawnPoint(random, mode, team, a, b);
    if (!pick) {
      ADD_FAILURE() << "no pick";
      break;
    }
    ++counts[{pick->team, pick->index}];
  }
  return counts;
}

TEST(SpawnChoice, TdmUsesEveryPointOfTheTeamEvenly) {
  const int draws = 8000;
  auto counts = Histogram("TDM", 2, 3, 4, draws);
  ASSERT_EQ(counts.size(), 4u);  // only team B's four points, the last one included
  for (std::size_t i = 0; i < 4; ++i) {
    const int n = counts[{2, i}];
    EXPECT_NEAR(n, draws / 4, draws / 20) << "point " << i;
  }
}

TEST(SpawnChoice, FfaUsesEveryPointOfBothListsEvenly) {
  const int draws = 10000;
  auto counts = Histogram("FFA", 1, 2, 3, draws);
  ASSERT_EQ(counts.size(), 5u);
  for (auto [key, n] : counts) EXPECT_NEAR(n, draws / 5, draws / 25) << key.first << "/" << key.second;
  EXPECT_TRUE(counts.contains({2, 2}));  // the last point of the last list
}

TEST(SpawnChoice, SinglePointsAndEmptyLists) {
  engine::Random random(3);
  EXPECT_EQ(ChooseSpawnPoint(random, "TDM", 1, 1, 0), (SpawnPick{1, 0}));
  EXPECT_EQ(ChooseSpawnPoint(random, "FFA", 1, 0, 1), (SpawnPick{2, 0}));
  EXPECT_FALSE(ChooseSpawnPoint(random, "TDM", 1, 0, 5));
  EXPECT_FALSE(ChooseSpawnPoint(random, "TDM", 0, 5, 5));  // spectators have no list
  EXPECT_FALSE(ChooseSpawnPoint(random, "FFA", 1, 0, 0));
}

}  // namespace
}  // namespace game
