#pragma once
// Keys and value codes of the room's and the players' custom properties: the wire vocabulary
// that every peer of a room shares.
#include <string_view>

namespace game::props {

// --- room properties ---
inline constexpr std::string_view kMapName = "MapName";  // string
inline constexpr std::string_view kGameMode = "GameMode";  // string, kModeTDM or kModeFFA
inline constexpr std::string_view kRoundDuration = "RoundDuration";  // 32-bit float, seconds
inline constexpr std::string_view kKillLimit = "KillLimit";  // int; only when positive
inline constexpr std::string_view kReferenceTime = "ReferenceTime";  // 32-bit float, service clock
inline constexpr std::string_view kGameStatus = "GameStatus";  // int, GameStatus
inline constexpr std::string_view kTeamAScore = "TeamAScore";  // int
inline constexpr std::string_view kTeamBScore = "TeamBScore";  // int
inline constexpr std::string_view kWinningPlayer = "WinningPlayer";  // player reference or empty

// --- player properties ---
inline constexpr std::string_view kKills = "Kills";  // int
inline constexpr std::string_view kDeaths = "Deaths";  // int
inline constexpr std::string_view kPing = "Ping";  // int, milliseconds
inline constexpr std::string_view kTeam = "Team";  // int, Team
inline constexpr std::string_view kPlayerHP = "PlayerHP";  // int, kNoSoldier while dead

// --- value codes ---
inline constexpr std::string_view kModeTDM = "TDM";
inline constexpr std::string_view kModeFFA = "FFA";

namespace status {
inline constexpr int kRunning = 0;
inline constexpr int kTeamAWon = 1;
inline constexpr int kTeamBWon = 2;
inline constexpr int kNoTeamWinner = 3;  // a draw in TDM; in FFA see kWinningPlayer
}  // namespace status

namespace team {
inline constexpr int kNone = 0;  // spectator or not yet joined
inline constexpr int kA = 1;  // every playing player in FFA
inline constexpr int kB = 2;
}  // namespace team

inline constexpr int kNoSoldier = -1;

// Defaults of the readers for missing keys.
inline constexpr int kDefaultCounter = 0;
inline constexpr int kDefaultHealth = 100;
inline constexpr int kNoKillLimit = -1;

}  // namespace game::props
