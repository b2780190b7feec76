// The round controller's small services for the HUD and the scoreboard: the activity feed
// shared through one remote call, the team lists, the ping report and the hit indicator.
#include "engine/core/engine.h"
#include "game/match/room_controller.h"
#include "game/match/room_events.h"
#include "game/settings/game_settings.h"
#include "game/settings/properties.h"
#include "net/package/network_client.h"
#include "net/package/network_identity.h"

namespace game {

// Adds the entry to this peer's feed only, despite the name; the sending is done by callers that
// go through the network identity. The colour codes become colours here, from this peer's own
// settings.
void RoomController::PostActivityRemote(const std::string& leftText, const std::string& middleText,
                                        const std::string& rightText, int leftColorRef, int rightColorRef) {
  GameSettings& settings = Settings();
  PostActionReport(actionReports_, settings.actionReportsLimit, leftText, middleText, rightText,
                   FeedColor(settings, leftColorRef), FeedColor(settings, rightColorRef));
  settings.updateActionReports = true;
  // The feed can be empty even after a post, depending on the limit, and back() on an empty vector
  // is undefined.
  if (!actionReports_.empty()) GetEngine().Get<RoomEvents>().FeedEntryAdded(actionReports_.back());
}

// ReportKill puts the sender's name in the left text and JoinedTeam starts the middle text with
// it, so these two texts are checked against the sender's name. A new kind of entry has to carry
// the name in one of them or it is dropped here.
void RoomController::ReceiveActivity(const std::string& leftText, const std::string& middleText,
                                     const std::string& rightText, int leftColorRef, int rightColorRef,
                                     const net::MessageInfo& info) {
  if (info.sender == nullptr || !EntryNamesSender(info.sender->name, leftText, middleText)) return;
  PostActivityRemote(leftText, middleText, rightText, leftColorRef, rightColorRef);
}

// Stays on this peer: no remote call is made, so the sender check does not apply.
void RoomController::PostLocalActivity(const std::string& middleText) { PostActivityRemote("", middleText, "", 0, 0); }

// Adds nothing to the feed directly; the entry comes back through the remote call like on the
// other peers. The arguments must keep the order of ReceiveActivity: killer, weapon, killed, then
// the two team codes.
void RoomController::ReportKill(const std::string& killedName, const std::string& weaponName, int killedTeam) {
  if (auto* identity = GetComponent<net::NetworkIdentity>())
    WarnIfRefused(identity->Rpc(std::string(kPostActivityRemote), net::RpcTarget::All, LocalPlayerName(), weaponName,
                                killedName, life_.ourTeam(), killedTeam),
                  "the kill report");
}

void RoomController::RefreshPlayerList() {
  playerList_ = BuildPlayerLists(Client().Players());
  int team = 0;
  // When the local life reports no team, the team set earlier stays in place, both in the local
  // life and in the settings.
  if (life_.LocalTeam(team)) SetOurTeam(team);
}

void RoomController::RefreshPing() {
  WarnIfRefused(
      Client().SetLocalPlayerProperties(net::Table{{std::string(props::kPing), net::Value(Client().RoundTripMs())}}),
      "the ping");
}

void RoomController::DoHitDetector(int direction) {
  hud_.hitIndicator.Hit(direction);
  // A hit during a running fade only updates the indicator. A second routine would call Fade twice
  // a frame and shorten the display.
  if (!hud_.hitIndicator.doingHitDetector) StartRoutine(HitDetectorFade(), "HitDetectorFade");
}

engine::Routine RoomController::HitDetectorFade() {
  hud_.hitIndicator.doingHitDetector = true;
  while (hud_.hitIndicator.Fade(GetEngine().GetTime().deltaTime)) co_await engine::NextFrame();
}

}  // namespace game
