#pragma once
// Which of the scoreboard's team buttons can be pressed. A team can be joined only while it is
// the smaller one, or by a spectator when both are equal; nothing can be chosen while a respawn
// countdown runs.
#include <string_view>

namespace game {

struct TeamButtons {
  bool teamA = false;  // TDM: join team A
  bool teamB = false;  // TDM: join team B
  bool joinGame = false;  // FFA: join the game
  bool spectator = false;
  bool operator==(const TeamButtons&) const = default;
};

TeamButtons TeamButtonStates(std::string_view gameMode, int ourTeam, int teamACount, int teamBCount,
                             bool countdownRunning);

}  // namespace game
