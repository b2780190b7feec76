#pragma once
// The team lists and the spectator names built from the players' properties: the players of
// team 1 and team 2, most kills first, and the names of everyone else joined by ", ". In FFA every
// playing player is in team 1's list.
#include <string>
#include <vector>

#include "net/client/client_core.h"

namespace game {

struct PlayerLists {
  std::vector<net::Player> teamAPlayers;
  std::vector<net::Player> teamBPlayers;
  std::string spectatorNames;
};

// The sort's comparison: B's kills minus A's kills (negative: A goes first).
int SortPlayers(const net::Player& a, const net::Player& b);

// From the room's players in their order. Players with equal kills keep that order.
PlayerLists BuildPlayerLists(const std::vector<net::Player>& players);

}  // namespace game
