/*
 * Checks how the readers turn a table of room or player properties into typed values when a key is
 * missing, present or of the wrong type.
 */
#include "game/settings/property_readers.h"

#include <gtest/gtest.h>

namespace game::props {
namespace {

TEST(PropertyReaders, MissingKeysReadAsEachReadersDefault) {
  const net::Table empty;
  EXPECT_EQ(ReadCounter(empty, kKills), 0);
  EXPECT_EQ(ReadHealth(empty), 100);  // before any damage
  EXPECT_EQ(ReadKillLimit(empty), -1);
  EXPECT_EQ(ReadTeam(empty), team::kNone);
  EXPECT_EQ(ReadGameStatus(empty), status::kRunning);
  EXPECT_EQ(ReadReferenceTime(empty), 0.0f);
  EXPECT_EQ(ReadMapName(empty), "");
  // The winner is an optional, so having none cannot be mistaken for a player number.
  EXPECT_FALSE(ReadWinningPlayer(empty).has_value());
}

TEST(PropertyReaders, PresentKeysAndTheWinnerReference) {
  net::Table room;
  room.Set(kKillLimit, net::Value(std::int32_t{75}));
  room.Set(kRoundDuration, net::Value(900.0f));
  room.Set(kGameMode, net::Value("FFA"));
  // A player reference reads back as its bare number, here 3.
  room.Set(kWinningPlayer, net::Value(net::PlayerRef{3}));
  EXPECT_EQ(ReadKillLimit(room), 75);
  EXPECT_EQ(ReadRoundDuration(room), 900.0f);
  EXPECT_EQ(ReadGameMode(room), kModeFFA);
  EXPECT_EQ(ReadWinningPlayer(room), 3);
  // An empty winner (written as no player) and a value of the wrong type read as none.
  room.Set(kWinningPlayer, net::Value(net::PlayerRef{0}));
  EXPECT_FALSE(ReadWinningPlayer(room).has_value());
  room.Set(kWinningPlayer, net::Value("Ann"));
  EXPECT_FALSE(ReadWinningPlayer(room).has_value());
  net::Table player;
  // A stored -1 must come through as it is; falling back to the missing-key default of 100 would
  // show a player without a soldier at full health.
  player.Set(kPlayerHP, net::Value(std::int32_t{kNoSoldier}));
  EXPECT_EQ(ReadHealth(player), -1);
}

}  // namespace
}  // namespace game::props
