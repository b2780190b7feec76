#pragma once
// The round clock and the round-end decisions, as plain functions of the room's state. The
// round controller feeds them the synchronised clock and the room properties.
#include <string>

namespace game::round {

// Length of the pause between the end of a round and the start of the next one.
inline constexpr float kEndOfRoundPauseSeconds = 15;
// In FFA the kill limit ends a round only once this much of it has passed.
inline constexpr float kKillLimitGraceSeconds = 15;

// Seconds from `referenceTime` to `now`, counted in tenths of a second: the tenths are rounded
// to the nearest integer, halves to the even one (2.25 s counts as 2.2, 2.75 s as 2.8).
float ElapsedTenths(float now, float referenceTime);

// `x` rounded to the nearest integer, halves to the even integer, whatever the rounding mode of
// the floating-point environment.
double RoundHalfToEven(double x);

struct ClockParts {
  int minutes = 0;
  int seconds = 0;
};

// The minutes (hours dropped) and seconds of a running round's clock: the seconds left rounded
// up. Time past the end, and a time no room could hold, count as 0.
ClockParts RoundClockParts(float secondsLeft);

// The clock text of a running round: the seconds left rounded up, as "MM:SS" (each part at least
// two digits). Time past the end shows "00:00".
std::string FormatRoundClock(float secondsLeft);

// Status of a TDM round that ran out of time: the team with more kills wins, equal scores end
// without a team winner.
int TdmEndStatus(int teamAScore, int teamBScore);

// Whether the top FFA player's kills end the round. `killLimit` at or below 0 means the room has
// no kill limit.
bool KillLimitReached(int topKills, int killLimit, float secondsIntoRound);

}  // namespace game::round
