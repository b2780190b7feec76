/*
 * Sorts a room's players into two team lists and one string of spectator names. The lists hold
 * copies, so they are a snapshot that must be built again when properties change.
 */
#include "game/match/player_list.h"

#include <algorithm>
#include <limits>

#include "game/settings/properties.h"
#include "game/settings/property_readers.h"

namespace game {

// With 2 kills for a and 5 for b the result is 3, so b goes first.
int SortPlayers(const net::Player& a, const net::Player& b) {
  // Each peer writes its own kills, so any two counts may meet here: the difference is taken
  // wide and kept within int, which keeps its sign.
  const long long difference = static_cast<long long>(props::ReadCounter(b.properties, props::kKills)) -
                               props::ReadCounter(a.properties, props::kKills);
  return static_cast<int>(
      std::clamp<long long>(difference, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

PlayerLists BuildPlayerLists(const std::vector<net::Player>& players) {
  PlayerLists lists;
  for (const net::Player& p : players) {
    const net::Value* team = p.properties.Find(props::kTeam);
    // Null when the team is missing or is not a 32-bit integer; such a player is listed as a
    // spectator.
    const std::int32_t* code = team != nullptr ? team->As<std::int32_t>() : nullptr;
    if (code != nullptr && *code == props::team::kA) {
      lists.teamAPlayers.push_back(p);
    } else if (code != nullptr && *code == props::team::kB) {
      lists.teamBPlayers.push_back(p);
    } else {
      if (!lists.spectatorNames.empty()) lists.spectatorNames += ", ";
      lists.spectatorNames += p.name;
    }
  }
  // Strictly less than 0, so equal counts compare as equal and the stable sort leaves them in room
  // order.
  const auto mostKillsFirst = [](const net::Player& a, const net::Player& b) { return SortPlayers(a, b) < 0; };
  std::stable_sort(lists.teamAPlayers.begin(), lists.teamAPlayers.end(), mostKillsFirst);
  std::stable_sort(lists.teamBPlayers.begin(), lists.teamBPlayers.end(), mostKillsFirst);
  return lists;
}

}  // namespace game
