/*
 * Fills and ages a list of feed entries that the caller owns. PostActionReport cuts each text,
 * makes its markup inert and trims the list from the front; AgeActionReports counts the timers
 * down. FeedColor and EntryNamesSender only read their arguments.
 */
#include "game/match/action_feed.h"

#include "engine/text/utf8.h"
#include "game/match/inert_markup.h"
#include "game/settings/game_settings.h"
#include "game/settings/properties.h"

namespace game {

engine::Color FeedColor(const GameSettings& settings, int colorCode) {
  if (colorCode == props::team::kA) return settings.teamAColor;
  if (colorCode == props::team::kB) return settings.teamBColor;
  return settings.hudColor;
}

// A non-empty left text decides alone, by full equality. substr clamps, so a middle text shorter
// than the name compares unequal instead of throwing.
bool EntryNamesSender(std::string_view sender, std::string_view leftText, std::string_view middleText) {
  if (sender.empty()) return false;
  if (!leftText.empty()) return leftText == sender;
  return middleText.substr(0, sender.size()) == sender;
}

namespace {

std::string_view Cut(std::string_view text) { return text.substr(0, engine::utf8::PrefixBytes(text, kFeedTextLimit)); }

}  // namespace

void PostActionReport(std::vector<ActionReport>& reports, int limit, std::string_view leftText,
                      std::string_view middleText, std::string_view rightText, engine::Color leftColor,
                      engine::Color rightColor) {
  // With a limit of 0 or less the new entry goes too, and the empty check ends the loop.
  reports.push_back(ActionReport{InertMarkup(Cut(leftText)), InertMarkup(Cut(middleText)), InertMarkup(Cut(rightText)),
                                 leftColor, rightColor, kActionReportSeconds});
  while (!reports.empty() && static_cast<long long>(reports.size()) > limit) reports.erase(reports.begin());
}

bool AgeActionReports(std::vector<ActionReport>& reports, float step) {
  bool removed = false;
  for (std::size_t i = 0; i < reports.size(); ++i) {
    if (reports[i].timer > 0) {
      // A timer of 0.01 less a step of 0.02 becomes -0.01; the entry stays until the next call
      // removes it.
      reports[i].timer -= step;
    } else {
      reports.erase(reports.begin() + static_cast<std::ptrdiff_t>(i));
      removed = true;
    }
  }
  return removed;
}

}  // namespace game
