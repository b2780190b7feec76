/*
 * Picks the end-of-round text and colour from the game mode and status, with the remaining whole
 * seconds on a line below. A combination without a result gives no banner.
 */
#include "game/windows/result_banner.h"

#include <cmath>
#include <cstdio>

#include "game/settings/game_settings.h"
#include "game/settings/properties.h"

namespace game {
namespace {

// Written from the truncated value itself: a reference time from a peer can put any float here,
// and no integer type holds them all.
std::string TruncatedSeconds(float seconds) {
  if (!std::isfinite(seconds)) return "0";
  double whole = std::trunc(static_cast<double>(seconds));
  // A value such as -0.4 truncates to negative zero, which equals 0 and is replaced here by plain
  // zero.
  if (whole == 0) whole = 0;  // no "-0"
  // The largest float has 39 digits, so sign and terminator fit.
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", whole);
  return text;
}

}  // namespace

std::optional<ResultBanner> MakeResultBanner(const GameSettings& settings, std::string_view gameMode, int gameStatus,
                                             float roundTimeLeft, std::string_view winnerName) {
  const std::string time = TruncatedSeconds(roundTimeLeft);
  if (gameMode == props::kModeTDM) {
    switch (gameStatus) {
      case props::status::kTeamAWon: return ResultBanner{settings.teamAName + " Won\n\n" + time, settings.teamAColor};
      case props::status::kTeamBWon: return ResultBanner{settings.teamBName + " Won\n\n" + time, settings.teamBColor};
      case props::status::kNoTeamWinner: return ResultBanner{"Draw\n\n" + time, settings.drawColor};
      default: return std::nullopt;
    }
  }
  // Both FFA endings share this status; the winner's name alone tells them apart, and a win
  // borrows team A's colour.
  if (gameMode == props::kModeFFA && gameStatus == props::status::kNoTeamWinner) {
    if (!winnerName.empty()) return ResultBanner{std::string(winnerName) + " Won\n\n" + time, settings.teamAColor};
    return ResultBanner{"No winning player\n\n" + time, settings.drawColor};
  }
  return std::nullopt;
}

}  // namespace game
