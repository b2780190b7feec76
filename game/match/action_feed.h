#pragma once
// The activity feed: kills, arrivals, team choices and departures, oldest first. Every peer keeps
// its own copy; the entries arrive through one remote call on the round controller.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/types.h"

namespace game {

class GameSettings;

struct ActionReport {
  std::string leftText;
  std::string middleText;
  std::string rightText;
  engine::Color leftTextColor;
  engine::Color rightTextColor;
  float timer = 0;  // seconds left before the entry goes
};

inline constexpr float kActionReportSeconds = 15;

// Colour codes of feed texts: 1 team A's colour, 2 team B's, anything else the HUD colour.
engine::Color FeedColor(const GameSettings& settings, int colorCode);

inline constexpr std::size_t kFeedTextLimit = 64;  // code points shown of each text

// Whether an entry a peer posted names that peer where an honest peer names itself: on the left
// (kills, falls), or with the left empty at the start of the middle text (arrivals, team choices).
bool EntryNamesSender(std::string_view sender, std::string_view leftText, std::string_view middleText);

// Appends an entry with a full timer; past `limit` entries the oldest goes. The texts are kept
// with their markup made inert and cut to kFeedTextLimit code points, so a name or a peer's text
// cannot restyle the HUD or fill its lines.
void PostActionReport(std::vector<ActionReport>& reports, int limit, std::string_view leftText,
                      std::string_view middleText, std::string_view rightText, engine::Color leftColor,
                      engine::Color rightColor);

// One fixed step of ageing: an entry with time left loses `step`, an expired one is removed.
// After a removal the walk goes on past the entry that moved into its place, which is aged in
// the next step. True when an entry was removed.
bool AgeActionReports(std::vector<ActionReport>& reports, float step);

}  // namespace game
