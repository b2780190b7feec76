#pragma once
// The in-room hub of a map scene, one per peer. It finishes the peer's entry into the room,
// keeps the round clock and the game status in step with the room properties, decides the end
// of a round on the master client and restarts rounds, owns the in-room window flags, and hosts
// the local player's life (team choice, respawn countdown, spawning, death camera, purchase
// time), the activity feed, the player lists and the hit indicator.
//
// Every peer's round controller has the same fixed network identity, so the remote calls sent on
// it ("PostActivityRemote", and the chat's "SendChatRemote") reach every peer's copy.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/types.h"
#include "game/match/action_feed.h"
#include "game/match/hit_indicator.h"
#include "net/client/client_core.h"
#include "net/package/network_behaviour.h"
#include "net/package/network_listener.h"

namespace net {
class NetworkClient;
}

namespace game {

class GameSettings;
class RoomWindow;

class RoomController : public engine::Behaviour<RoomController>,
                       public net::NetworkBehaviour,
                       public net::NetworkListener {
 public:
  // The fixed network identity of the round controller on every peer.
  static constexpr int kNetworkId = 100;
  static constexpr int kNoCountdown = -1;
  static constexpr float kPingInterval = 3.5f;
  static constexpr int kPurchaseSeconds = 30;

  // --- template fields ---
  std::string playerPrefab;  // template of the soldier, created over the network by this name
  engine::ObjectRef welcomeCamera;  // the camera used whenever the local player has no soldier

  // --- filled at level entry ---
  std::vector<engine::ObjectRef> teamASpawnPoints;
  std::vector<engine::ObjectRef> teamBSpawnPoints;

  // --- player list ---
  std::vector<net::Player> teamAPlayers;  // most kills first
  std::vector<net::Player> teamBPlayers;
  std::string spectatorNames;
  int ourTeam = 0;

  // --- in-room windows ---
  bool showScoreBoard = false;
  bool showBuyMenu = false;
  bool showOptions = false;
  bool eneteredBuySpot = false;  // the local soldier stands in a buy spot
  bool leavingRoom = false;  // "Leave Room" was pressed

  // --- soldiers ---
  // The local soldier (its root object); absent while dead or spectating.
  engine::ObjectRef ourPlayer;
  // Remote soldiers; each adds itself when it starts (AddOtherPlayer).
  std::vector<engine::ObjectRef> otherPlayers;
  engine::Vec3 defaultCamPos{0, 0, 0};
  engine::Quat defaultCamRot{1, 0, 0, 0};
  // What the welcome camera's look follows and orbits: the killer after a death, none otherwise.
  engine::ObjectRef cameraTarget;

  // --- HUD ---
  float distance = 0;  // crosshair gap in HUD pixels
  HitIndicator hitIndicator;

  // --- frame-rate measurement ---
  float updateInterval = 1;
  float accum = 0;
  int frames = 0;
  float timeleft = 0;

  // --- the round ---
  float roundDuration = 0;
  float referenceTime = 0;
  float currentRoundTime = 0;  // seconds left in the round, or in the end-of-round pause
  float seconds = 0;
  float minutes = 0;
  std::string roundTimeString = "00:00";
  int teamAScore = 0;
  int teamBScore = 0;
  std::string currentGameMode;
  int currentRespawnTime = kNoCountdown;
  int currentGameStatus = 0;
  int previousGameStatus = 0;
  int currentKillLimit = 0;
  int winningPlayer = 0;  // actor number of the FFA winner; 0 for none
  std::string winningPlayerName;  // the winner's name, kept if the winner leaves
  int currentHP = 0;
  bool doneSetup = false;
  int waitBeforeRespawn = 5;
  int timeToPurchase = 0;

  std::vector<ActionReport> actionReports;  // oldest first

  // --- engine hooks ---
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Update() override;
  void FixedUpdate() override;
  void Reflect(engine::Reflector& r) override;
  void RegisterMethods(engine::MethodTable& t) override;
  std::string_view TypeName() const override { return "RoomController"; }
  void RegisterRpcs(net::RpcTable& table) override;

  // --- windows ---
  // Toggles the scoreboard as Tab does, closing the buy window and the options.
  void ShowScoreboard();
  // Toggles the buy window: always without a soldier, with one only within the purchase time.
  void OpenBuyMenu();
  // Whether the chat's input line (or another companion) holds the keyboard.
  bool CompanionHoldsInput() const;

  // --- round ---
  void ResetGameStatus(int statusIndex, int winnerActor);
  void GetTeamScores();
  // The master client zeroes every player's kills and deaths once the room lists players.
  engine::Routine ResetPlayersKillsDeaths();

  // --- teams and spawning ---
  // `team` >= 0 with `wasSwitched`: a choice on the scoreboard (0 spectator). `team` < 0: the
  // local soldier died, killed by the player whose actor number is -team.
  void PrepareRespawn(int team, bool wasSwitched);
  void SpawnPlayer(int team);
  void JoinedTeam(int team);
  engine::Routine RespawnCountdown();
  engine::Routine PurchaseTimer();
  void AddOtherPlayer(engine::GameObject& soldier);

  // --- activity feed, player list, ping, hit indicator ---
  void PostActivityRemote(const std::string& leftText, const std::string& middleText, const std::string& rightText,
                          int leftColorRef, int rightColorRef);
  void ReportKill(const std::string& killedName, const std::string& weaponName, int killedTeam);
  void RefreshPlayerList();
  void RefreshPing();
  void DoHitDetector(int direction);
  engine::Routine HitDetectorFade();

  // --- networking notifications ---
  void OnRoomPropertiesChanged(const net::Table& changed) override;
  void OnPlayerPropertiesChanged(const net::Player& player, const net::Table& changed) override;
  void OnPlayerJoined(const net::Player& player) override;
  void OnPlayerLeft(const net::Player& player) override;
  void OnLeftRoom() override;

  // The local player's name as the room knows it.
  std::string LocalPlayerName() const;
  // The local player's "Team" property; nothing when it is missing.
  bool LocalTeam(int& team) const;

 private:
  net::NetworkClient& Client() const;
  GameSettings& Settings() const;
  engine::Routine StartUp();
  void PostLocalActivity(const std::string& middleText);
  void ReadRoomProperties();
  void TakeWinningPlayer(int actor);
  void RoundFixedStep();
  void ShowWelcomeCamera(bool atDefaultPose);
  void DestroyOurPlayer();
  void EnableCompanion(std::string_view typeName, bool enabled);
  float ServerTimeFloat() const;

  bool listening_ = false;
};

// The round controller of the engine's room, or nullptr outside a map.
RoomController* CurrentRoomController(engine::Engine& engine);

}  // namespace game
