/*
 * Checks the round's timing and outcome rules by calling the functions directly with literal
 * values, without an engine or peers. Nothing carries over from one case to the next, and the
 * table loops print the input of a case that fails.
 */
#include "game/match/round_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/settings/properties.h"

namespace game::round {
namespace {

TEST(RoundClock, ElapsedIsCountedInTenthsWithHalvesToEven) {
  struct Case {
    float now, reference, elapsed;
  };
  // Quarters are exact in binary, so 2.25 is a true tie at 22.5 tenths. 0.05f lies slightly above
  // 0.05: ten times it is exactly 0.5 in float but just over 0.5 in double, which would round to
  // 0.1. A reference ahead of the clock gives a negative result, not 0.
  const Case cases[] = {
      {102.25f, 100.0f, 2.2f},  // 22.5 tenths: down to the even 22
      {102.75f, 100.0f, 2.8f},  // 27.5 tenths: up to the even 28
      {2.25f, 0.0f, 2.2f},     {2.75f, 0.0f, 2.8f},  {0.05f, 0.0f, 0.0f},  // 0.5 tenths
      {10.0f, 10.0f, 0.0f},    {9.5f, 10.0f, -0.5f}, {3.04f, 0.0f, 3.0f}, {3.06f, 0.0f, 3.1f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(ElapsedTenths(c.now, c.reference), c.elapsed) << c.now << " - " << c.reference;
}

// 0.5 goes down to 0 but 1.5 up to 2, so rounding halves away from zero would fail here.
TEST(RoundClock, HalvesGoToTheEvenIntegerOnBothSidesOfZero) {
  EXPECT_EQ(RoundHalfToEven(0.5), 0);
  EXPECT_EQ(RoundHalfToEven(1.5), 2);
  EXPECT_EQ(RoundHalfToEven(-0.5), 0);
  EXPECT_EQ(RoundHalfToEven(-1.5), -2);
  EXPECT_EQ(RoundHalfToEven(-2.6), -3);
  EXPECT_EQ(RoundHalfToEven(7.49), 7);
}

TEST(RoundClock, ClockTextRoundsSecondsUp) {
  struct Case {
    float left;
    const char* text;
  };
  // 599.9 rounds up to 600 s, hence 10:00. 3601 s is 60 minutes and 1 second, and the minutes wrap
  // at 60.
  const Case cases[] = {
      {600.0f, "10:00"},
      {599.9f, "10:00"},
      {599.0f, "09:59"},
      {59.0f, "00:59"},
      {58.1f, "00:59"},
      {58.0f, "00:58"},
      {0.4f, "00:01"},
      {0.0f, "00:00"},
      {900.0f, "15:00"},
      {3601.0f, "00:01"},  // hours are not shown
      {-3.2f, "00:00"},
      // A round length from a peer that no clock can show.
      {1e30f, "00:00"},
      {std::numeric_limits<float>::infinity(), "00:00"},
      {std::nanf(""), "00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatRoundClock(c.left), c.text) << c.left;
    // The parts must agree with the text, so the text is rebuilt from them with the same zero
    // padding.
    const ClockParts parts = RoundClockParts(c.left);
    EXPECT_EQ(FormatRoundClock(c.left), (parts.minutes < 10 ? "0" : "") + std::to_string(parts.minutes) + ":" +
                                            (parts.seconds < 10 ? "0" : "") + std::to_string(parts.seconds))
        << c.left;
  }
}

TEST(RoundClock, TdmEndStatusFollowsTheScores) {
  EXPECT_EQ(TdmEndStatus(5, 5), props::status::kNoTeamWinner);
  EXPECT_EQ(TdmEndStatus(0, 0), props::status::kNoTeamWinner);
  EXPECT_EQ(TdmEndStatus(3, 7), props::status::kTeamBWon);
  EXPECT_EQ(TdmEndStatus(8, 7), props::status::kTeamAWon);
}

// The limit is inclusive: 25 kills reach a limit of 25, 24 do not.
TEST(RoundClock, KillLimitCountsOnlyAfterTheGraceAndOnlyWhenSet) {
  EXPECT_FALSE(KillLimitReached(25, 25, 15.0f));  // not more than 15 s yet
  EXPECT_TRUE(KillLimitReached(25, 25, 15.1f));
  EXPECT_TRUE(KillLimitReached(30, 25, 400.0f));
  EXPECT_FALSE(KillLimitReached(24, 25, 400.0f));
  EXPECT_FALSE(KillLimitReached(0, -1, 400.0f));  // a room without a kill limit never ends on kills
  EXPECT_FALSE(KillLimitReached(3, 0, 400.0f));
}

}  // namespace
}  // namespace game::round
