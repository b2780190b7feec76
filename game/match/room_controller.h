#pragma once
// The in-room hub of a map scene, one per peer. It finishes the peer's entry into the room, and
// wires the engine's and the network's callbacks to the owners of the room's state:
// - the round (round_state.h): read from the room properties; on the master client the
//   controller ends and restarts rounds;
// - the local player's life (game/player/local_life.h): team, countdown, spawn, purchase time;
// - the HUD state (game/hud/hud_state.h): hit marks, crosshair gap, frame-rate meter;
// - the in-room windows (room_windows.h): which one holds the input.
// Beside it on its object, the cash economy (cash_economy.h) keeps the local player's cash.
// It also keeps the activity feed and the player lists (room_feed.cpp), and enables its window
// companions as the windows open and close.
//
// Every peer's round controller has the same fixed network identity, so the remote calls sent on
// it (kPostActivityRemote, and the chat's) reach every peer's copy.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "game/hud/hud_state.h"
#include "game/match/action_feed.h"
#include "game/match/player_list.h"
#include "game/match/room_windows.h"
#include "game/match/round_state.h"
#include "game/player/local_life.h"
#include "net/package/network_behaviour.h"
#include "net/package/network_listener.h"

namespace net {
class NetworkClient;
}

namespace game {

class GameSettings;
class RoomCompanion;

// Remote call on the round controller: one activity-feed entry (three texts, two colour codes).
inline constexpr std::string_view kPostActivityRemote = "PostActivityRemote";

class RoomController : public engine::Behaviour<RoomController>,
                       public net::NetworkBehaviour,
                       public net::NetworkListener {
 public:
  static constexpr std::string_view kTypeName = "RoomController";
  // The fixed network identity of the round controller on every peer.
  static constexpr int kNetworkId = 100;
  static constexpr float kPingInterval = 3.5f;
  // The ping report, invoked by this name every kPingInterval seconds.
  static constexpr std::string_view kRefreshPingMethod = "RefreshPing";

  // --- the owners of the room's state ---
  const RoundState& Round() const { return round_; }
  LocalLife& Life() { return life_; }
  const LocalLife& Life() const { return life_; }
  HudState& Hud() { return hud_; }
  const HudState& Hud() const { return hud_; }
  RoomWindows& Windows() { return windows_; }
  const RoomWindows& Windows() const { return windows_; }
  // The players of team 1 and team 2 (most kills first) and the spectators' names.
  const PlayerLists& PlayerList() const { return playerList_; }
  // The activity feed, oldest first.
  const std::vector<ActionReport>& ActionReports() const { return actionReports_; }
  // The start-up routine has finished; per-frame and fixed-step work waits for it.
  bool DoneSetup() const { return doneSetup_; }

  // --- engine hooks ---
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Update() override;
  void FixedUpdate() override;
  void Reflect(engine::Reflector& r) override;
  void RegisterMethods(engine::MethodTable& t) override;
  std::string_view TypeName() const override { return kTypeName; }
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
  void ReadTeamScores();
  // The master client zeroes every player's kills and deaths once the room lists players.
  engine::Routine ResetPlayersKillsDeaths();

  // --- teams and spawning (the local life does the work) ---
  // `team` >= 0 with `wasSwitched`: a choice on the scoreboard (0 spectator). `team` < 0: the
  // local soldier died, killed by the player whose actor number is -team.
  void PrepareRespawn(int team, bool wasSwitched);
  void SpawnPlayer(int team);
  void JoinedTeam(int team);
  void AddOtherPlayer(engine::GameObject& soldier) { life_.AddOtherPlayer(soldier); }

  // --- activity feed, player list, ping, hit indicator ---
  void PostActivityRemote(const std::string& leftText, const std::string& middleText, const std::string& rightText,
                          int leftColorRef, int rightColorRef);
  // The remote call's handler: an entry that does not name its sender as an honest peer's would
  // is dropped.
  void ReceiveActivity(const std::string& leftText, const std::string& middleText, const std::string& rightText,
                       int leftColorRef, int rightColorRef, const net::MessageInfo& info);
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
  // The menu scene that leaving loads opens on the error screen, saying why.
  void OnDisconnected(const net::ConnectionEnd& end) override;

  // The local player's name as the room knows it.
  std::string LocalPlayerName() const;

 private:
  net::NetworkClient& Client() const;
  GameSettings& Settings() const;
  engine::Routine StartUp();
  // A property write refused before it was sent is logged with what it was for.
  void WarnIfRefused(bool written, std::string_view what);
  void PostLocalActivity(const std::string& middleText);
  void TakeWinningPlayer(int actor);
  void EndRound();
  void EnableWindowCompanions();
  void ForEachCompanion(const std::function<void(RoomCompanion&)>& f);
  // Fills the links through which soldiers' damage and deaths reach this controller.
  void LinkDamage();
  void SetOurTeam(int team);
  float ServerTimeFloat() const;

  RoundState round_;
  LocalLife life_;
  HudState hud_;
  RoomWindows windows_;
  PlayerLists playerList_;
  std::vector<ActionReport> actionReports_;
  bool doneSetup_ = false;
  bool listening_ = false;
};

// The round controller of the engine's room, or nullptr outside a map.
RoomController* CurrentRoomController(engine::Engine& engine);

}  // namespace game
