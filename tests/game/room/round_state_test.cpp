// The round's state as the round controller keeps it: the clock step and the decisions it asks of
// the master client, and the copies taken from the room properties. No engine needed.
#include "game/match/round_state.h"

#include <gtest/gtest.h>

#include "game/settings/properties.h"
#include "net/protocol/value.h"

namespace game {
namespace {

// A round in progress, with its length in seconds and its start on the service clock; the other
// fields keep their defaults.
RoundState Running(float duration, float reference) {
  RoundState r;
  r.roundDuration = duration;
  r.referenceTime = reference;
  r.currentGameStatus = props::status::kRunning;
  return r;
}

// The time left is the length minus the elapsed tenths: 600 - 2.2 = 597.8 s, shown rounded up as
// 09:58. Without a valid reference the same sum still runs on the old value, 600 - 1000 = -400,
// and the clock reads 00:00 for that step. A peer that is not the master gets the same numbers but
// is never asked to write.
TEST(RoundState, ClockStepCountsTenthsAndAsksTheMasterForTheRightWrite) {
  struct Case {
    const char* what;
    RoundState round;
    float now;
    bool master;
    RoundDecision decision;
    float left;
    const char* clock;
  };
  // A status other than running makes this a pause, counted from the same reference but over 15 s
  // instead of the round length: at 1005, 5 s have passed and 10 are left. The clock text stays at
  // 00:00 meanwhile.
  RoundState pause = Running(600, 1000);
  pause.currentGameStatus = props::status::kTeamAWon;
  const Case cases[] = {
      {"start", Running(600, 1000), 1000, true, RoundDecision::None, 600, "10:00"},
      {"2.25 s counts as 2.2", Running(600, 1000), 1002.25f, true, RoundDecision::None, 600 - 2.2f, "09:58"},
      {"2.75 s counts as 2.8", Running(600, 1000), 1002.75f, true, RoundDecision::None, 600 - 2.8f, "09:58"},
      {"time up on the master", Running(600, 1000), 1599.5f, true, RoundDecision::EndRound, 0.5f, "00:01"},
      {"time up elsewhere", Running(600, 1000), 1599.5f, false, RoundDecision::None, 0.5f, "00:01"},
      {"missing reference", Running(600, 0), 1000, true, RoundDecision::WriteReferenceTime, -400, "00:00"},
      {"negative reference", Running(600, -5), 1000, true, RoundDecision::WriteReferenceTime, -405, "00:00"},
      {"missing reference elsewhere", Running(600, 0), 1000, false, RoundDecision::None, -400, "00:00"},
      {"pause", pause, 1005, true, RoundDecision::None, 10, "00:00"},
      {"pause over on the master", pause, 1014.5f, true, RoundDecision::StartNextRound, 0.5f, "00:00"},
      {"pause over elsewhere", pause, 1014.5f, false, RoundDecision::None, 0.5f, "00:00"},
  };
  for (const Case& c : cases) {
    // Steps a copy, because StepRoundClock changes the round it is given.
    RoundState r = c.round;
    EXPECT_EQ(StepRoundClock(r, c.now, c.master), c.decision) << c.what;
    EXPECT_FLOAT_EQ(r.currentRoundTime, c.left) << c.what;
    EXPECT_EQ(r.roundTimeString, c.clock) << c.what;
  }
}

TEST(RoundState, AMissingReferenceIsReplacedByTheClockSoTheRoundStartsAgain) {
  RoundState r = Running(600, 0);
  ASSERT_EQ(StepRoundClock(r, 5000, true), RoundDecision::WriteReferenceTime);
  EXPECT_EQ(r.referenceTime, 5000);
  // The first step has already put 5000 into the local state, so the second finds 0 s elapsed and
  // the full 600 left. It also asks for no further write, which keeps the master from repeating
  // it.
  EXPECT_EQ(StepRoundClock(r, 5000, true), RoundDecision::None);
  EXPECT_EQ(r.roundTimeString, "10:00");
}

TEST(RoundState, RoomCopiesKeepTheKillLimitWhenTheKeyIsMissing) {
  RoundState r;
  net::Table room{{std::string(props::kTeamAScore), net::Value(4)},
                  {std::string(props::kTeamBScore), net::Value(7)},
                  {std::string(props::kReferenceTime), net::Value(12.5f)},
                  {std::string(props::kGameStatus), net::Value(props::status::kTeamBWon)},
                  {std::string(props::kGameMode), net::Value("TDM")},
                  {std::string(props::kKillLimit), net::Value(50)}};
  ReadRound(r, room);
  EXPECT_EQ(r.teamAScore, 4);
  EXPECT_EQ(r.teamBScore, 7);
  EXPECT_EQ(r.referenceTime, 12.5f);
  EXPECT_EQ(r.currentGameStatus, props::status::kTeamBWon);
  EXPECT_FALSE(r.Running());
  EXPECT_EQ(r.currentGameMode, "TDM");
  EXPECT_EQ(r.currentKillLimit, 50);
  // An empty table resets the scores to 0 and the status to running; the kill limit alone is
  // checked to keep its earlier 50.
  ReadRound(r, net::Table{});
  EXPECT_EQ(r.currentKillLimit, 50);
  EXPECT_EQ(r.teamAScore, 0);
  EXPECT_TRUE(r.Running());
}

TEST(RoundState, TheWinnersNameStaysWhenTheWinnerLeaves) {
  RoundState r;
  const std::string ben = "Ben";
  TakeWinningPlayer(r, 2, &ben);
  // The same actor without a name keeps the stored one. A different actor without a name, as with
  // 3 below, has to clear it, or Ben's name would stand beside someone else's number.
  TakeWinningPlayer(r, 2, nullptr);  // Ben left during the pause
  EXPECT_EQ(r.winningPlayer, 2);
  EXPECT_EQ(r.winningPlayerName, "Ben");
  TakeWinningPlayer(r, 3, nullptr);  // a winner this peer never saw
  EXPECT_EQ(r.winningPlayerName, "");
  // Puts a name back first, so that the step to actor 0 has something to clear.
  TakeWinningPlayer(r, 2, &ben);
  TakeWinningPlayer(r, 0, nullptr);
  EXPECT_EQ(r.winningPlayer, 0);
  EXPECT_EQ(r.winningPlayerName, "");
}

}  // namespace
}  // namespace game
