#pragma once
// The local player's life in a room: the team it plays for, the respawn countdown, the soldier's
// creation at a spawn point, the death camera, the purchase time after each spawn and the health
// the room reports. Each peer runs it for its own player only; remote soldiers arrive through the
// network package's creation and register here.
//
// It is owned by the round controller, whose component runs its routines; nothing else writes
// it. The round's status and mode are handed in by the caller.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/math/types.h"

namespace engine {
class Component;
class GameObject;
class Routine;
}  // namespace engine

namespace net {
class NetworkClient;
class Table;
}  // namespace net

namespace game {

class LocalLife {
 public:
  static constexpr int kNoCountdown = -1;
  static constexpr int kPurchaseSeconds = 30;
  static constexpr std::string_view kRespawnCountdown = "RespawnCountdown";
  static constexpr std::string_view kPurchaseTimer = "PurchaseTimer";

  // The local soldier was created: its team and the spawn point's name.
  using SpawnListener = std::function<void(int team, const std::string& spawnPoint)>;

  // --- template fields (reflected by the round controller) ---
  std::string playerPrefab;  // template of the soldier, created over the network by this name
  engine::ObjectRef welcomeCamera;  // the camera used whenever the local player has no soldier
  int waitBeforeRespawn = 5;

  // `host` runs the routines (the round controller); called once, before anything else.
  void Attach(engine::Component& host, SpawnListener onSpawn);
  // Start-up: no soldier, no purchase time, the welcome camera's pose remembered as the default.
  void Begin();

  // --- filled at level entry ---
  void AddSpawnPoint(int team, engine::GameObject& point);
  const std::vector<engine::ObjectRef>& teamASpawnPoints() const { return teamASpawnPoints_; }
  const std::vector<engine::ObjectRef>& teamBSpawnPoints() const { return teamBSpawnPoints_; }

  // --- the life cycle ---
  // `team` >= 0: a choice (0 spectator). `team` < 0: the local soldier died, killed by the player
  // whose actor number is -team. The countdown starts only while the round runs.
  void PrepareRespawn(int team, bool roundRunning, std::string_view gameMode);
  void SpawnPlayer(int team, std::string_view gameMode);
  void StopCountdown();
  // The round ended: no soldier, the welcome camera at its default pose.
  void EndOfRound();
  // Remote soldiers add themselves when they start.
  void AddOtherPlayer(engine::GameObject& soldier);

  // --- what the room reports ---
  // The local player's "Team" property; nothing when it is missing.
  bool LocalTeam(int& team) const;
  void SetOurTeam(int team) { ourTeam_ = team; }
  // Copies the local player's "PlayerHP" when its properties hold one.
  void ReadHealth(const net::Table& localPlayer);

  // --- buy spots and the buy window ---
  // Set by the ammunition spot the soldier stands in; cleared when the soldier is gone.
  void SetInBuySpot(bool inside) { inBuySpot_ = inside; }
  void Frame();
  // A player without a living soldier can always open the buy window, one with a living
  // soldier within the purchase time only.
  bool CanOpenBuyWindow() const { return !HasLivingSoldier() || timeToPurchase_ > 0; }
  // The local soldier exists and is not killed.
  bool HasLivingSoldier() const;

  // --- state ---
  // The local soldier (its root object); absent while dead or spectating.
  const engine::ObjectRef& ourPlayer() const { return ourPlayer_; }
  const std::vector<engine::ObjectRef>& otherPlayers() const { return otherPlayers_; }
  // What the welcome camera's look follows and orbits: the killer after a death, none otherwise.
  const engine::ObjectRef& cameraTarget() const { return cameraTarget_; }
  engine::Vec3 defaultCamPos() const { return defaultCamPos_; }
  engine::Quat defaultCamRot() const { return defaultCamRot_; }
  int currentRespawnTime() const { return currentRespawnTime_; }
  int timeToPurchase() const { return timeToPurchase_; }
  bool inBuySpot() const { return inBuySpot_; }
  int currentHP() const { return currentHP_; }
  int ourTeam() const { return ourTeam_; }

 private:
  net::NetworkClient& Client() const;
  engine::Routine RespawnCountdown(std::string gameMode);
  engine::Routine PurchaseTimer();
  void ShowWelcomeCamera(bool atDefaultPose);
  // The death camera's target (the welcome camera's orbit look approaches and circles it).
  void AimDeathCamera(engine::GameObject* target);
  void DestroyOurPlayer();
  void WriteTeam(int team, bool withHealth);

  engine::Component* host_ = nullptr;
  SpawnListener onSpawn_;
  std::vector<engine::ObjectRef> teamASpawnPoints_;
  std::vector<engine::ObjectRef> teamBSpawnPoints_;
  engine::ObjectRef ourPlayer_;
  std::vector<engine::ObjectRef> otherPlayers_;
  engine::ObjectRef cameraTarget_;
  engine::Vec3 defaultCamPos_{0, 0, 0};
  engine::Quat defaultCamRot_{1, 0, 0, 0};
  int currentRespawnTime_ = kNoCountdown;
  int timeToPurchase_ = 0;
  bool inBuySpot_ = false;
  int currentHP_ = 0;
  int ourTeam_ = 0;
};

}  // namespace game
