#pragma once
// Which soldier is the local player's: the one copy its replication tagged "Player" when it set
// itself up (ladders and light walls look for it).
#include <string_view>

namespace engine {
class Engine;
}

namespace game {

class FPSController;

// The tag only the local player's soldier bears.
inline constexpr std::string_view kLocalSoldierTag = "Player";

// The local player's soldier on this peer (its movement controller), or none.
FPSController* FindLocalSoldier(const engine::Engine& engine);

}  // namespace game
