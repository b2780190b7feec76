#pragma once
// The round as the room properties describe it, and the clock every peer derives from it, as
// plain values: the round controller keeps one, feeds it the room's properties and the service's
// clock, and carries out the writes a step asks of the master client.
#include <string>

namespace net {
class Table;
}

namespace game {

struct RoundState {
  float roundDuration = 0;
  float referenceTime = 0;
  float currentRoundTime = 0;  // seconds left in the round, or in the end-of-round pause
  float seconds = 0;
  float minutes = 0;
  std::string roundTimeString = "00:00";
  int teamAScore = 0;
  int teamBScore = 0;
  std::string currentGameMode;
  int currentGameStatus = 0;
  int previousGameStatus = 0;  // the status already acted upon
  int currentKillLimit = 0;
  int winningPlayer = 0;  // actor number of the FFA winner; 0 for none
  std::string winningPlayerName;  // the winner's name, kept if the winner leaves

  bool Running() const;
};

// What the master client has to do after a clock step.
enum class RoundDecision {
  None,
  StartNextRound,  // the end-of-round pause ran out
  EndRound,  // the round's time ran out: decide the winner and write the result
  WriteReferenceTime,  // the reference time was missing; the step replaced it with the clock
};

// Copies "TeamAScore" and "TeamBScore".
void ReadTeamScores(RoundState& round, const net::Table& room);

// Copies everything a change of the room properties may touch: the scores, the reference time,
// the status, the mode, the kill limit (kept when the key is missing) and the winner's actor.
// The winner's name is taken with TakeWinningPlayer.
void ReadRound(RoundState& round, const net::Table& room);

// Sets the winner. `winner` is the player of that actor number if the room still lists it: its
// name is kept, so it stays shown when the winner leaves during the pause.
void TakeWinningPlayer(RoundState& round, int actor, const std::string* winnerName);

// One fixed step of the clock at the service time `now`: the time left and the clock text, and
// on the master client the decision the step calls for.
RoundDecision StepRoundClock(RoundState& round, float now, bool master);

}  // namespace game
