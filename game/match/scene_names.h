#pragma once
// Names that every map scene and every peer share: the reference objects that level entry looks
// for.
#include <string_view>

namespace game::scene_names {

inline constexpr std::string_view kReferencePoints = "_ReferencePoints";
inline constexpr std::string_view kWelcomeCamera = "WelcomeCamera";
inline constexpr std::string_view kBuySpots = "BuySpots";
inline constexpr std::string_view kLadders = "Ladders";
inline constexpr std::string_view kSpawnPoints = "SpawnPoints";
inline constexpr std::string_view kTeamASpawnPrefix = "TeamASpawn";
inline constexpr std::string_view kTeamBSpawnPrefix = "TeamBSpawn";

// The menu scene's build index; maps come after it.
inline constexpr int kMenuScene = 0;

}  // namespace game::scene_names
