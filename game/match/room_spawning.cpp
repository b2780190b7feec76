// The local player's life in the room: choosing a team or spectating, the respawn countdown,
// the soldier's creation at a spawn point, the death camera, and the purchase time.
#include "engine/core/engine.h"
#include "game/match/room_controller.h"
#include "game/match/room_events.h"
#include "game/match/spawn_choice.h"
#include "game/settings/game_settings.h"
#include "game/settings/properties.h"
#include "net/package/network_client.h"
#include "net/package/network_identity.h"

namespace game {
namespace {

// The point the death camera follows on a soldier: its "PlayerAudio" child (where the soldier's
// own audio source sits), or the soldier's root when it has none.
engine::GameObject* CameraTargetOf(engine::GameObject& soldier) {
  if (engine::Transform* audio = soldier.GetTransform().Find("PlayerAudio")) return &audio->Object();
  return &soldier;
}

int OwnerOf(const engine::GameObject& soldier) {
  const auto* identity = soldier.GetComponent<net::NetworkIdentity>();
  return identity != nullptr ? identity->OwnerActor() : 0;
}

}  // namespace

void RoomController::DestroyOurPlayer() {
  if (engine::GameObject* soldier = ourPlayer.Get()) Client().Destroy(soldier);
  ourPlayer = nullptr;
}

void RoomController::ShowWelcomeCamera(bool atDefaultPose) {
  engine::GameObject* camera = welcomeCamera.Get();
  if (camera == nullptr) return;
  if (atDefaultPose) camera->GetTransform().SetPositionAndRotation(defaultCamPos, defaultCamRot);
  camera->SetActive(true);
}

void RoomController::AddOtherPlayer(engine::GameObject& soldier) { otherPlayers.emplace_back(&soldier); }

void RoomController::PrepareRespawn(int team, bool wasSwitched) {
  if (wasSwitched) {
    showBuyMenu = showScoreBoard = showOptions = false;
  }
  // After a death the buy menu's selection is reset; that comes with the buy menu.

  if (team < 0) {
    const int killer = -team;
    engine::GameObject* target = nullptr;
    for (std::size_t i = otherPlayers.size(); i-- > 0;)
      if (!otherPlayers[i]) otherPlayers.erase(otherPlayers.begin() + static_cast<std::ptrdiff_t>(i));
    for (const engine::ObjectRef& other : otherPlayers)
      if (OwnerOf(*other) == killer) {
        target = CameraTargetOf(*other);
        break;
      }
    if (engine::GameObject* soldier = ourPlayer.Get()) {
      if (engine::GameObject* camera = welcomeCamera.Get())
        camera->GetTransform().SetPosition(soldier->GetTransform().Position());
      if (target == nullptr) target = CameraTargetOf(*soldier);
    }
    ShowWelcomeCamera(false);
    cameraTarget = target;
  } else {
    DestroyOurPlayer();
    ShowWelcomeCamera(true);
    cameraTarget = nullptr;
    Client().SetLocalPlayerProperties(net::Table{{std::string(props::kTeam), net::Value(team)},
                                                 {std::string(props::kPlayerHP), net::Value(props::kNoSoldier)}});
  }

  if (currentGameStatus == props::status::kRunning) StartRoutine(RespawnCountdown(), "RespawnCountdown");
  if (wasSwitched) JoinedTeam(team);
}

engine::Routine RoomController::RespawnCountdown() {
  currentRespawnTime = waitBeforeRespawn;
  for (;;) {
    if (currentRespawnTime <= 1) {
      int team = props::team::kNone;
      LocalTeam(team);
      SpawnPlayer(team);
      co_return;
    }
    --currentRespawnTime;
    co_await engine::WaitSeconds(1);
  }
}

void RoomController::SpawnPlayer(int team) {
  DestroyOurPlayer();
  if (team != props::team::kA && team != props::team::kB) {
    ShowWelcomeCamera(true);
    cameraTarget = nullptr;
    team = props::team::kNone;
  } else {
    const auto pick = ChooseSpawnPoint(GetEngine().GetRandom(), currentGameMode, team, teamASpawnPoints.size(),
                                       teamBSpawnPoints.size());
    const std::vector<engine::ObjectRef>& list =
        pick && pick->team == props::team::kA ? teamASpawnPoints : teamBSpawnPoints;
    engine::GameObject* point = pick ? list[pick->index].Get() : nullptr;
    if (point == nullptr) {
      GetEngine().GetLog().Error("No spawn point for team " + std::to_string(team) + " on this map");
    } else if (engine::GameObject* soldier = Client().Instantiate(playerPrefab, point->GetTransform().Position(),
                                                                  point->GetTransform().Rotation(), 0)) {
      ourPlayer = soldier;
      // The buy menu's choice is applied to the new soldier here once the buy menu exists.
      if (engine::GameObject* camera = welcomeCamera.Get()) camera->SetActive(false);
      cameraTarget = nullptr;
      StartRoutine(PurchaseTimer(), "PurchaseTimer");
      GetEngine().Get<RoomEvents>().SoldierSpawned(team, point->Name());
    } else {
      GetEngine().GetLog().Error("The soldier \"" + playerPrefab + "\" could not be created");
    }
  }
  int current = 0;
  if (!LocalTeam(current) || current != team)
    Client().SetLocalPlayerProperties(net::Table{{std::string(props::kTeam), net::Value(team)}});
  currentRespawnTime = kNoCountdown;
}

engine::Routine RoomController::PurchaseTimer() {
  timeToPurchase = kPurchaseSeconds;
  while (timeToPurchase > 0) {
    --timeToPurchase;
    co_await engine::WaitSeconds(1);
  }
}

void RoomController::OpenBuyMenu() {
  if (ourPlayer && timeToPurchase <= 0) return;
  showBuyMenu = !showBuyMenu;
  showScoreBoard = false;
  showOptions = false;
  // The buy menu opens on its primary-weapon section once it exists.
}

void RoomController::JoinedTeam(int team) {
  const GameSettings& settings = Settings();
  const std::string teamName = team == props::team::kA   ? settings.teamAName
                               : team == props::team::kB ? settings.teamBName
                                                         : std::string("Spectators");
  const int code = team == props::team::kA || team == props::team::kB ? team : 0;
  if (auto* identity = GetComponent<net::NetworkIdentity>())
    identity->Rpc("PostActivityRemote", net::RpcTarget::All, std::string(), LocalPlayerName() + " joined", teamName, 0,
                  code);
}

}  // namespace game
