/*
 * Works out the property writes for one death in steps, the victim's death, the killer's kill, the
 * killer's team score in TDM, and stops with what it has as soon as one does not apply.
 */
#include "game/combat/kill_bookkeeping.h"

#include <algorithm>
#include <limits>
#include <string>

#include "game/settings/properties.h"
#include "game/settings/property_readers.h"

namespace game {
namespace {

// If an actor number is listed twice, the later entry counts; null when it is not listed.
const net::Player* Last(const std::vector<net::Player>& players, std::int32_t actor) {
  const net::Player* found = nullptr;
  for (const net::Player& p : players)
    if (p.actor == actor) found = &p;
  return found;
}

net::Value OneMore(const net::Table& t, std::string_view key) {
  // Added in 64 bits, so a counter at 2147483647 stays there instead of overflowing.
  const std::int64_t next = static_cast<std::int64_t>(props::ReadCounter(t, key)) + 1;
  return net::Value(static_cast<std::int32_t>(std::min<std::int64_t>(next, std::numeric_limits<std::int32_t>::max())));
}

}  // namespace

KillWrites CountDeath(const std::vector<net::Player>& players, const net::Table& room, std::int32_t victim,
                      std::int32_t killer, std::string_view gameMode) {
  KillWrites out;
  const net::Player* dead = Last(players, victim);
  if (dead == nullptr) return out;
  out.players.push_back({victim, net::Table{{std::string(props::kDeaths), OneMore(dead->properties, props::kDeaths)}}});
  if (killer == victim) return out;
  const net::Player* winner = Last(players, killer);
  if (winner == nullptr) return out;
  out.players.push_back({killer, net::Table{{std::string(props::kKills), OneMore(winner->properties, props::kKills)}}});
  if (gameMode != props::kModeTDM) return out;
  // A killer on neither team still keeps the kill; only the room write stays unset.
  const int team = props::ReadTeam(winner->properties);
  if (team == props::team::kA)
    out.room = net::Table{{std::string(props::kTeamAScore), OneMore(room, props::kTeamAScore)}};
  else if (team == props::team::kB)
    out.room = net::Table{{std::string(props::kTeamBScore), OneMore(room, props::kTeamBScore)}};
  return out;
}

}  // namespace game
