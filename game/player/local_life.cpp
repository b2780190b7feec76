/*
 * Takes the local player through team choice, spawn, death and respawn. PrepareRespawn sets up the
 * camera and starts RespawnCountdown, which ends in SpawnPlayer, and that starts the purchase
 * timer. The welcome camera and the soldier trade places: the camera is switched off by a
 * successful spawn and shown again for a death, a team choice or the end of a round. Attach must
 * come first, because the engine, the network client and the routines are all reached through the
 * host.
 */
#include "game/player/local_life.h"

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "game/player/fps_mouse_look.h"
#include "game/player/soldier_damage.h"
#include "game/player/spawn_choice.h"
#include "game/settings/game_settings.h"
#include "game/settings/properties.h"
#include "game/settings/property_readers.h"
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
  // Returning 0 for a soldier without an identity is harmless to the killer search, which compares
  // with numbers above 0.
  return identity != nullptr ? identity->OwnerActor() : 0;
}

bool PlaysInATeam(int team) { return team == props::team::kA || team == props::team::kB; }

}  // namespace

void LocalLife::Attach(engine::Component& host, SpawnListener onSpawn) {
  host_ = &host;
  onSpawn_ = std::move(onSpawn);
}

net::NetworkClient& LocalLife::Client() const { return host_->GetEngine().Get<net::NetworkClient>(); }

void LocalLife::Begin() {
  inBuySpot_ = false;
  timeToPurchase_ = 0;
  cameraTarget_ = nullptr;
  if (engine::GameObject* camera = welcomeCamera.Get()) {
    // The pose is saved now because the death camera later moves this same object.
    defaultCamPos_ = camera->GetTransform().Position();
    defaultCamRot_ = camera->GetTransform().Rotation();
  }
}

void LocalLife::AddSpawnPoint(int team, engine::GameObject& point) {
  if (team == props::team::kA) teamASpawnPoints_.emplace_back(&point);
  else if (team == props::team::kB) teamBSpawnPoints_.emplace_back(&point);
}

// Copies that are gone leave the list as the next one joins it, so it holds only live ones.
void LocalLife::AddOtherPlayer(engine::GameObject& soldier) {
  std::erase_if(otherPlayers_, [](const engine::ObjectRef& other) { return !other || other->DestroyRequested(); });
  otherPlayers_.emplace_back(&soldier);
}

void LocalLife::Frame() {
  // With the soldier gone nobody stands in the buy spot, so the flag must not outlast it.
  if (!ourPlayer_) inBuySpot_ = false;
}

void LocalLife::DestroyOurPlayer() {
  engine::GameObject* soldier = ourPlayer_.Get();
  if (soldier == nullptr) return;
  if (!Client().Destroy(soldier))
    host_->GetEngine().GetLog().Warning("Our soldier could not be destroyed: " + Client().Core().LastError());
  // Forgotten even when the destruction failed, so the next spawn starts without it. Aiming is
  // ended too, as that state lives in the settings and would outlive the soldier.
  ourPlayer_ = nullptr;
  Settings(host_->GetEngine()).EndAiming();
}

bool LocalLife::HasLivingSoldier() const {
  const engine::GameObject* soldier = ourPlayer_.Get();
  if (soldier == nullptr) return false;
  const auto* damage = soldier->GetComponent<SoldierDamage>();
  // A soldier without a damage component counts as living.
  return damage == nullptr || !damage->playerKilled;
}

void LocalLife::ShowWelcomeCamera(bool atDefaultPose) {
  engine::GameObject* camera = welcomeCamera.Get();
  if (camera == nullptr) return;
  if (atDefaultPose) camera->GetTransform().SetPositionAndRotation(defaultCamPos_, defaultCamRot_);
  camera->SetActive(true);
}

void LocalLife::AimDeathCamera(engine::GameObject* target) {
  cameraTarget_ = target;
  if (engine::GameObject* camera = welcomeCamera.Get())
    if (auto* look = camera->GetComponent<FPSMouseLook>()) look->AssignTarget(target);
}

void LocalLife::EndOfRound() {
  DestroyOurPlayer();
  // The pose is restored before the target is cleared, since clearing it makes the look take its
  // yaw from the camera's current rotation.
  ShowWelcomeCamera(true);
  AimDeathCamera(nullptr);
}

void LocalLife::StopCountdown() {
  host_->StopRoutine(kRespawnCountdown);
  currentRespawnTime_ = kNoCountdown;
}

void LocalLife::WriteTeam(int team, bool withHealth) {
  net::Table write{{std::string(props::kTeam), net::Value(team)}};
  if (withHealth) write.Set(props::kPlayerHP, net::Value(props::kNoSoldier));
  if (!Client().SetLocalPlayerProperties(write))
    host_->GetEngine().GetLog().Warning("The team choice was not written: " + Client().Core().LastError());
}

// A negative team is not a team but the killer's actor number with its sign turned: -7 means
// killed by actor 7. That case keeps the dead soldier and points the camera at the killer. A team
// of 0 or more is a choice: the old soldier goes, the camera returns to its first pose and the
// team is written.
void LocalLife::PrepareRespawn(int team, bool roundRunning, std::string_view gameMode) {
  if (team < 0) {
    const int killer = -team;
    engine::GameObject* target = nullptr;
    // Walks backwards so that erasing an entry does not shift those still to be visited. The
    // search below dereferences each entry, so the empty ones have to go first.
    for (std::size_t i = otherPlayers_.size(); i-- > 0;)
      if (!otherPlayers_[i]) otherPlayers_.erase(otherPlayers_.begin() + static_cast<std::ptrdiff_t>(i));
    for (const engine::ObjectRef& other : otherPlayers_)
      if (OwnerOf(*other) == killer) {
        target = CameraTargetOf(*other);
        break;
      }
    if (engine::GameObject* soldier = ourPlayer_.Get()) {
      // The camera starts at the place of death and approaches its target from there, so it is
      // moved before it is aimed.
      if (engine::GameObject* camera = welcomeCamera.Get())
        camera->GetTransform().SetPosition(soldier->GetTransform().Position());
      // With no copy of the killer to be found, the camera watches the player's own soldier.
      if (target == nullptr) target = CameraTargetOf(*soldier);
    }
    ShowWelcomeCamera(false);
    AimDeathCamera(target);
  } else {
    DestroyOurPlayer();
    ShowWelcomeCamera(true);
    AimDeathCamera(nullptr);
    WriteTeam(team, true);
  }
  if (roundRunning) host_->StartRoutine(RespawnCountdown(std::string(gameMode)), std::string(kRespawnCountdown));
}

// The mode is taken as an owned string because the routine outlives the call that started it. The
// first second is counted off before the first wait: a wait of 5 shows 4, 3, 2, 1 and spawns after
// four one-second waits, while 1 or less spawns at once.
engine::Routine LocalLife::RespawnCountdown(std::string gameMode) {
  currentRespawnTime_ = waitBeforeRespawn;
  for (;;) {
    if (currentRespawnTime_ <= 1) {
      int team = props::team::kNone;
      // Read when the countdown ends, so a team changed meanwhile is the one used. If it cannot be
      // read, the team stays none and no soldier is created.
      LocalTeam(team);
      SpawnPlayer(team, gameMode);
      co_return;
    }
    --currentRespawnTime_;
    co_await engine::WaitSeconds(1);
  }
}

void LocalLife::SpawnPlayer(int team, std::string_view gameMode) {
  // The old soldier goes first, so a respawn does not leave two.
  DestroyOurPlayer();
  engine::Engine& engine = host_->GetEngine();
  if (!PlaysInATeam(team)) {
    ShowWelcomeCamera(true);
    AimDeathCamera(nullptr);
    team = props::team::kNone;
  } else {
    const auto pick =
        ChooseSpawnPoint(engine.GetRandom(), gameMode, team, teamASpawnPoints_.size(), teamBSpawnPoints_.size());
    const std::vector<engine::ObjectRef>& list =
        pick && pick->team == props::team::kA ? teamASpawnPoints_ : teamBSpawnPoints_;
    // Empty when the mode yields no pick or when the chosen point no longer exists; both end in
    // the error below.
    engine::GameObject* point = pick ? list[pick->index].Get() : nullptr;
    if (point == nullptr) {
      engine.GetLog().Error("No spawn point for team " + std::to_string(team) + " on this map");
    } else if (engine::GameObject* soldier = Client().Instantiate(playerPrefab, point->GetTransform().Position(),
                                                                  point->GetTransform().Rotation(), 0)) {
      ourPlayer_ = soldier;
      // One-shot requests made before the spawn would otherwise act on the new soldier at once.
      Settings(engine).input.DropOneShotRequests();
      if (engine::GameObject* camera = welcomeCamera.Get()) camera->SetActive(false);
      AimDeathCamera(nullptr);
      host_->StartRoutine(PurchaseTimer(), std::string(kPurchaseTimer));
      if (onSpawn_) onSpawn_(team, point->Name());
    } else {
      engine.GetLog().Error("The soldier \"" + playerPrefab + "\" could not be created");
    }
  }
  int current = 0;
  // Written only if the stored team is unreadable or differs, which avoids a needless property
  // update. The health is left alone here.
  if (!LocalTeam(current) || current != team) WriteTeam(team, false);
  currentRespawnTime_ = kNoCountdown;
}

engine::Routine LocalLife::PurchaseTimer() {
  timeToPurchase_ = kPurchaseSeconds;
  while (timeToPurchase_ > 0) {
    --timeToPurchase_;
    co_await engine::WaitSeconds(1);
  }
}

// Returns false and leaves the argument untouched when there is no local player, no team property
// or one of another type, so callers set their default beforehand.
bool LocalLife::LocalTeam(int& team) const {
  const net::Player* local = Client().LocalPlayer();
  if (local == nullptr) return false;
  const net::Value* v = local->properties.Find(props::kTeam);
  const std::int32_t* code = v != nullptr ? v->As<std::int32_t>() : nullptr;
  if (code == nullptr) return false;
  team = *code;
  return true;
}

void LocalLife::ReadHealth(const net::Table& localPlayer) {
  // An update without health keeps the last known value.
  if (localPlayer.Contains(props::kPlayerHP)) currentHP_ = props::ReadHealth(localPlayer);
}

}  // namespace game
