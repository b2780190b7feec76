#pragma once
// The master client's count of one death: the victim's "Deaths", the killer's "Kills" and, in
// "TDM", the killer's team score. Pure: it reads the room as the master knows it and says what
// to write, so the caller does the writing.
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "net/client/client_core.h"
#include "net/protocol/value.h"

namespace game {

struct KillWrites {
  std::vector<std::pair<std::int32_t, net::Table>> players;  // actor, properties to merge
  std::optional<net::Table> room;
};

// Nothing when the victim has left. A killer who has left (or the victim itself) adds no kill.
// Counters saturate at the int32 maximum; a missing counter counts as 0.
KillWrites CountDeath(const std::vector<net::Player>& players, const net::Table& room, std::int32_t victim,
                      std::int32_t killer, std::string_view gameMode);

}  // namespace game
