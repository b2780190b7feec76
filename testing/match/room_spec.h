#pragma once
// The room a peer joins without the menu: its mode, round and the spawn points of its map.
#include <string>

namespace game::testing {

inline constexpr const char* kTestRoomName = "Test Room";

struct RoomSpec {
  std::string mode = "TDM";
  float roundDuration = 600;
  int killLimit = -1;
  int teamASpawns = 2;
  int teamBSpawns = 2;
  int maxPlayers = 8;
};

}  // namespace game::testing
