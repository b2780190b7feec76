#pragma once
// Which spawn point a soldier is created at. Every point of the candidate lists is equally
// likely: in TDM the points of the player's team, in FFA the points of both teams.
#include <cstddef>
#include <optional>
#include <string_view>

namespace engine {
class Random;
}

namespace game {

struct SpawnPick {
  int team = 0;  // the list the point is in: 1 team A's, 2 team B's
  std::size_t index = 0;  // position in that list
  bool operator==(const SpawnPick&) const = default;
};

// Nothing when the candidate lists are empty (or the team plays in neither list).
std::optional<SpawnPick> ChooseSpawnPoint(engine::Random& random, std::string_view gameMode, int team,
                                          std::size_t teamACount, std::size_t teamBCount);

}  // namespace game
