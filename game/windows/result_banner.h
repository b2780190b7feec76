#pragma once
// The end-of-round banner: who won, and the seconds left of the pause before the next round.
#include <optional>
#include <string>
#include <string_view>

#include "engine/math/types.h"

namespace game {

class GameSettings;

struct ResultBanner {
  std::string text;
  engine::Color color;
};

// Nothing while the round runs (status 0), and in FFA for anything but status 3. `winnerName`
// is empty when the round has no winning player.
std::optional<ResultBanner> MakeResultBanner(const GameSettings& settings, std::string_view gameMode, int gameStatus,
                                             float roundTimeLeft, std::string_view winnerName);

}  // namespace game
