// The round controller's part in the local player's life: the choices and deaths it hands to the
// local life with the round's status and mode, and the team announcement in every peer's feed.
#include "engine/core/engine.h"
#include "game/match/room_companion.h"
#include "game/match/room_controller.h"
#include "game/settings/game_settings.h"
#include "game/settings/properties.h"
#include "net/package/network_identity.h"

namespace game {

void RoomController::PrepareRespawn(int team, bool wasSwitched) {
  if (wasSwitched) windows_.CloseAll();
  else ForEachCompanion([](RoomCompanion& c) { c.LocalSoldierDied(); });  // the buy menu's selection resets
  life_.PrepareRespawn(team, round_.Running(), round_.currentGameMode);
  if (wasSwitched) JoinedTeam(team);
}

void RoomController::SpawnPlayer(int team) { life_.SpawnPlayer(team, round_.currentGameMode); }

void RoomController::JoinedTeam(int team) {
  const GameSettings& settings = Settings();
  const std::string teamName = team == props::team::kA   ? settings.teamAName
                               : team == props::team::kB ? settings.teamBName
                                                         : std::string("Spectators");
  const int code = team == props::team::kA || team == props::team::kB ? team : 0;
  if (auto* identity = GetComponent<net::NetworkIdentity>())
    WarnIfRefused(identity->Rpc(std::string(kPostActivityRemote), net::RpcTarget::All, std::string(),
                                LocalPlayerName() + " joined", teamName, 0, code),
                  "the team announcement");
}

void RoomController::SetOurTeam(int team) {
  life_.SetOurTeam(team);
  Settings().ourTeam = team;
}

}  // namespace game
