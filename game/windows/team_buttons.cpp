/*
 * Works out the button states from the arguments alone and keeps nothing between calls; a mode
 * other than the two tested leaves the join buttons off.
 */
#include "game/windows/team_buttons.h"

#include "game/settings/properties.h"

namespace game {

TeamButtons TeamButtonStates(std::string_view gameMode, int ourTeam, int teamACount, int teamBCount,
                             bool countdownRunning) {
  TeamButtons b;
  if (countdownRunning) return b;
  const int a = teamACount, bb = teamBCount;
  const bool spectating = ourTeam == props::team::kNone;
  if (gameMode == props::kModeTDM) {
    // With 3 in A and 2 in B, only teamB can be enabled; at 2 each, a spectator gets both.
    b.teamA = (ourTeam != props::team::kA && bb > a) || (spectating && a == bb);
    b.teamB = (ourTeam != props::team::kB && a > bb) || (spectating && a == bb);
  } else if (gameMode == props::kModeFFA) {
    b.joinGame = spectating;
  }
  b.spectator = !spectating;
  return b;
}

}  // namespace game
