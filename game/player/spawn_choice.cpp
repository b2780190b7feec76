/*
 * Picks a spawn point with a single random draw and maps the number to a list and a position in
 * it. An empty choice returns before the generator is used.
 */
#include "game/player/spawn_choice.h"

#include <limits>

#include "engine/core/random.h"
#include "game/settings/properties.h"

namespace game {
namespace {

int Draw(engine::Random& random, std::size_t count) {
  // Range takes ints, so a larger count is capped before the cast, which could otherwise turn it
  // negative.
  const std::size_t bounded = count < static_cast<std::size_t>(std::numeric_limits<int>::max())
                                  ? count
                                  : static_cast<std::size_t>(std::numeric_limits<int>::max());
  return random.Range(0, static_cast<int>(bounded));
}

}  // namespace

std::optional<SpawnPick> ChooseSpawnPoint(engine::Random& random, std::string_view gameMode, int team,
                                          std::size_t teamACount, std::size_t teamBCount) {
  if (gameMode == props::kModeFFA) {
    const std::size_t all = teamACount + teamBCount;
    if (all == 0) return std::nullopt;
    const auto index = static_cast<std::size_t>(Draw(random, all));
    // The lists count as one, A's first: with 3 and 2 points, draw 2 is A's last and draw 3
    // becomes B's index 0.
    if (index < teamACount) return SpawnPick{props::team::kA, index};
    return SpawnPick{props::team::kB, index - teamACount};
  }
  const std::size_t count = team == props::team::kA ? teamACount : team == props::team::kB ? teamBCount : 0;
  if (count == 0) return std::nullopt;
  return SpawnPick{team, static_cast<std::size_t>(Draw(random, count))};
}

}  // namespace game
