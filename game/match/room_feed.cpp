// The round controller's small services for the HUD and the scoreboard: the activity feed
// shared through one remote call, the team lists, the ping report and the hit indicator.
#include "engine/core/engine.h"
#include "game/match/player_list.h"
#include "game/match/room_controller.h"
#include "game/match/room_events.h"
#include "game/settings/game_settings.h"
#include "game/settings/properties.h"
#include "game/settings/property_readers.h"
#include "net/package/network_client.h"
#include "net/package/network_identity.h"

namespace game {

void RoomController::PostActivityRemote(const std::string& leftText, const std::string& middleText,
                                        const std::string& rightText, int leftColorRef, int rightColorRef) {
  GameSettings& settings = Settings();
  PostActionReport(actionReports, settings.actionReportsLimit, leftText, middleText, rightText,
                   FeedColor(settings, leftColorRef), FeedColor(settings, rightColorRef));
  settings.updateActionReports = true;
  if (!actionReports.empty()) GetEngine().Get<RoomEvents>().FeedEntryAdded(actionReports.back());
}

void RoomController::PostLocalActivity(const std::string& middleText) { PostActivityRemote("", middleText, "", 0, 0); }

void RoomController::ReportKill(const std::string& killedName, const std::string& weaponName, int killedTeam) {
  if (auto* identity = GetComponent<net::NetworkIdentity>())
    identity->Rpc("PostActivityRemote", net::RpcTarget::All, LocalPlayerName(), weaponName, killedName, ourTeam,
                  killedTeam);
}

void RoomController::RefreshPlayerList() {
  net::NetworkClient& client = Client();
  PlayerLists lists = BuildPlayerLists(client.Players());
  teamAPlayers = std::move(lists.teamA);
  teamBPlayers = std::move(lists.teamB);
  spectatorNames = std::move(lists.spectatorNames);
  int team = 0;
  if (LocalTeam(team)) {
    ourTeam = team;
    Settings().ourTeam = team;
  }
}

void RoomController::RefreshPing() {
  Client().SetLocalPlayerProperties(net::Table{{std::string(props::kPing), net::Value(Client().RoundTripMs())}});
}

void RoomController::DoHitDetector(int direction) {
  hitIndicator.Hit(direction);
  if (!hitIndicator.doingHitDetector) StartRoutine(HitDetectorFade(), "HitDetectorFade");
}

engine::Routine RoomController::HitDetectorFade() {
  hitIndicator.doingHitDetector = true;
  while (hitIndicator.Fade(GetEngine().GetTime().deltaTime)) co_await engine::NextFrame();
}

}  // namespace game
