#pragma once
// Typed readers of room and player properties. A missing key (or one of another type) reads as
// the reader's default: 0 for counters, 100 for health before damage, -1 for the kill limit.
#include <optional>
#include <string>

#include "game/settings/properties.h"
#include "net/protocol/value.h"

namespace game::props {

inline int ReadCounter(const net::Table& t, std::string_view key) { return t.GetInt(key, kDefaultCounter); }
inline int ReadHealth(const net::Table& player) { return player.GetInt(kPlayerHP, kDefaultHealth); }
inline int ReadTeam(const net::Table& player) { return player.GetInt(kTeam, team::kNone); }
inline int ReadKillLimit(const net::Table& room) { return room.GetInt(kKillLimit, kNoKillLimit); }
inline int ReadGameStatus(const net::Table& room) { return room.GetInt(kGameStatus, status::kRunning); }
inline float ReadReferenceTime(const net::Table& room) { return room.GetFloat(kReferenceTime, 0); }
inline float ReadRoundDuration(const net::Table& room) { return room.GetFloat(kRoundDuration, 0); }
inline std::string ReadMapName(const net::Table& room) { return room.GetString(kMapName); }
inline std::string ReadGameMode(const net::Table& room) { return room.GetString(kGameMode); }

// What a player may write in its own table, as the room's creator asks the relay to hold every
// player but the master client to it: its health only as kNoSoldier (when it chooses a team), its
// kills and deaths only as 0. The master client writes the rest.
inline net::Table OwnWriteValues() {
  return net::Table{{std::string(kPlayerHP), net::Value(kNoSoldier)},
                    {std::string(kKills), net::Value(kDefaultCounter)},
                    {std::string(kDeaths), net::Value(kDefaultCounter)}};
}

// The winner's actor number; nothing when the key is missing or empty.
[[nodiscard]] inline std::optional<int> ReadWinningPlayer(const net::Table& room) {
  const net::Value* v = room.Find(kWinningPlayer);
  if (v == nullptr) return std::nullopt;
  if (const net::PlayerRef* p = v->As<net::PlayerRef>(); p != nullptr && p->actor > 0) return p->actor;
  return std::nullopt;
}

}  // namespace game::props
