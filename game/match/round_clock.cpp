/*
 * Turns times and scores into elapsed time, clock text and round-end verdicts, keeping no state
 * between calls. Elapsed time passes through the half-to-even rounding, and the clock text is
 * built from the split into minutes and seconds. The verdicts depend only on their arguments and
 * the constants.
 */
#include "game/match/round_clock.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/settings/properties.h"

namespace game::round {

// Floor keeps the fraction from 0 up to 1 for negative input too: -2.5 gives -3 and 0.5, and as -3
// is odd the result is -2.
double RoundHalfToEven(double x) {
  const double below = std::floor(x);
  const double fraction = x - below;
  if (fraction > 0.5) return below + 1;
  if (fraction < 0.5) return below;
  return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

float ElapsedTenths(float now, float referenceTime) {
  const float elapsed = now - referenceTime;
  return static_cast<float>(RoundHalfToEven(static_cast<double>(elapsed * 10.0f)) / 10.0);
}

ClockParts RoundClockParts(float secondsLeft) {
  // Rounded up, so the clock shows 00:59 while more than 58 and at most 59 seconds are left.
  double up = std::ceil(static_cast<double>(secondsLeft));
  if (!(up > 0) || up > 1e9) up = 0;  // also catches not-a-number and infinities
  const long long c = static_cast<long long>(up);
  // Whole hours are taken off the minutes: 3725 seconds give 62 - 60 = 2 minutes and 5 seconds.
  return ClockParts{static_cast<int>(c / 60 - (c / 3600) * 60), static_cast<int>(c % 60)};
}

std::string FormatRoundClock(float secondsLeft) {
  const ClockParts parts = RoundClockParts(secondsLeft);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", parts.minutes, parts.seconds);
  return text;
}

int TdmEndStatus(int teamAScore, int teamBScore) {
  if (teamAScore < teamBScore) return props::status::kTeamBWon;
  if (teamBScore < teamAScore) return props::status::kTeamAWon;
  return props::status::kNoTeamWinner;
}

// At exactly 15 seconds the limit does not count yet, while kills equal to the limit are enough.
bool KillLimitReached(int topKills, int killLimit, float secondsIntoRound) {
  return killLimit > 0 && secondsIntoRound > kKillLimitGraceSeconds && topKills >= killLimit;
}

}  // namespace game::round
