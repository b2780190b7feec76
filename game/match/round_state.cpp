/*
 * Copies room properties into the round state and derives the clock from them. The clock step
 * measures from the reference time and branches on the status, so both have to be read before it.
 * It sends nothing itself: the caller receives a decision to carry out.
 */
#include "game/match/round_state.h"

#include "game/match/round_clock.h"
#include "game/settings/properties.h"
#include "game/settings/property_readers.h"

namespace game {

bool RoundState::Running() const { return currentGameStatus == props::status::kRunning; }

void ReadTeamScores(RoundState& round, const net::Table& room) {
  round.teamAScore = props::ReadCounter(room, props::kTeamAScore);
  round.teamBScore = props::ReadCounter(room, props::kTeamBScore);
}

void ReadRound(RoundState& round, const net::Table& room) {
  ReadTeamScores(round, room);
  round.referenceTime = props::ReadReferenceTime(room);
  round.currentGameStatus = props::ReadGameStatus(room);
  round.currentGameMode = props::ReadGameMode(room);
  if (room.Contains(props::kKillLimit)) round.currentKillLimit = props::ReadKillLimit(room);
}

// A winner who has left comes without a name: actor 7 again keeps the stored name, while a
// different actor 9 clears it, so no winner appears under the previous one's name.
void TakeWinningPlayer(RoundState& round, int actor, const std::string* winnerName) {
  if (actor == 0) {
    round.winningPlayerName.clear();
  } else if (winnerName != nullptr) {
    round.winningPlayerName = *winnerName;
  } else if (actor != round.winningPlayer) {
    round.winningPlayerName.clear();
  }
  // Assigned last, because the test above compares with the previous winner.
  round.winningPlayer = actor;
}

RoundDecision StepRoundClock(RoundState& round, float now, bool master) {
  const float elapsed = round::ElapsedTenths(now, round.referenceTime);
  if (!round.Running()) {
    round.currentRoundTime = round::kEndOfRoundPauseSeconds - elapsed;
    round.roundTimeString = "00:00";
    // After 14.1 seconds of pause 0.9 is left, which is below 1, so the next round is due.
    return master && round.currentRoundTime < 1 ? RoundDecision::StartNextRound : RoundDecision::None;
  }

  round.currentRoundTime = round.roundDuration - elapsed;
  round.roundTimeString = round::FormatRoundClock(round.currentRoundTime);
  const round::ClockParts clock = round::RoundClockParts(round.currentRoundTime);
  round.seconds = static_cast<float>(clock.seconds);
  round.minutes = static_cast<float>(clock.minutes);
  if (!master) return RoundDecision::None;
  // A reference time of 0 must not end the round: with the clock at 500 and a duration of 300, the
  // time left would read -200.
  if (round.currentRoundTime < 1 && now > 0 && round.referenceTime > 0) return RoundDecision::EndRound;
  if (round.referenceTime < 1) {
    // Set locally as well, so the next step already counts from here.
    round.referenceTime = now;
    return RoundDecision::WriteReferenceTime;
  }
  return RoundDecision::None;
}

}  // namespace game
