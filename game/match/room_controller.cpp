/*
 * Runs the match on one client: set-up, round clock, score, windows and the local player's life.
 * Start spreads the set-up over several frames, and Update and FixedUpdate do nothing until it
 * sets doneSetup_. The start and end of a round are written as room properties and acted on in
 * OnRoomPropertiesChanged, not where they are decided. There the previous status is compared with
 * the current one, so that each change is handled once.
 */
#include "game/match/room_controller.h"

#include "engine/core/engine.h"
#include "engine/core/method_table.h"
#include "engine/core/reflect.h"
#include "game/combat/combat_links.h"
#include "game/match/cash_economy.h"
#include "game/match/connection_end_text.h"
#include "game/match/room_companion.h"
#include "game/match/room_events.h"
#include "game/match/round_clock.h"
#include "game/match/scene_names.h"
#include "game/settings/game_settings.h"
#include "game/settings/properties.h"
#include "game/settings/property_readers.h"
#include "net/package/network_client.h"
#include "net/package/network_identity.h"

namespace game {

// Can be null: the reference it reads is set in StartUp, not when the component is created.
RoomController* CurrentRoomController(engine::Engine& engine) { return Settings(engine).roundController.Get(); }

net::NetworkClient& RoomController::Client() const { return GetEngine().Get<net::NetworkClient>(); }
GameSettings& RoomController::Settings() const { return game::Settings(GetEngine()); }

float RoomController::ServerTimeFloat() const { return static_cast<float>(Client().ServerTime()); }

void RoomController::Reflect(engine::Reflector& r) {
  r.Field("playerPrefab", life_.playerPrefab);
  r.Field("welcomeCamera", life_.welcomeCamera);
  r.Field("waitBeforeRespawn", life_.waitBeforeRespawn);
  r.Field("updateInterval", hud_.frameRate.updateInterval);
}

// InvokeRepeating in StartUp finds RefreshPing by this name, so both must use the same constant.
void RoomController::RegisterMethods(engine::MethodTable& t) {
  t.Add(std::string(kRefreshPingMethod), [this] { RefreshPing(); });
}

void RoomController::RegisterRpcs(net::RpcTable& table) {
  table.Add(std::string(kPostActivityRemote), this, &RoomController::ReceiveActivity);
}

// Listening begins here, ahead of StartUp, which later lets the waiting messages through. The
// callback given to life_ tells the companions about a new soldier first and the room's event
// hooks second.
void RoomController::Awake() {
  life_.Attach(*this, [this](int team, const std::string& point) {
    ForEachCompanion([](RoomCompanion& c) { c.LocalSoldierSpawned(); });
    GetEngine().Get<RoomEvents>().SoldierSpawned(team, point);
  });
  Client().AddListener(this);
  listening_ = true;
  LinkDamage();
}

void RoomController::OnDestroy() {
  // Removes the listener only if Awake added it. Find is used so that a network client that no
  // longer exists is simply passed over.
  if (listening_)
    if (net::NetworkClient* client = GetEngine().Find<net::NetworkClient>()) client->RemoveListener(this);
}

void RoomController::Start() { StartRoutine(StartUp(), "StartUp"); }

// Each wait for the end of the frame splits the work into stages: links and windows, the player's
// own properties, the round's state, then mode and scores. Only the last stage opens the gate for
// Update and FixedUpdate.
engine::Routine RoomController::StartUp() {
  net::NetworkClient& client = Client();
  GameSettings& settings = Settings();

  // Messages of other peers waited since the room was joined; they now find this controller and
  // the spawn lists in place, and other players' soldiers this controller's list.
  if (auto* links = GetEngine().Find<CombatLinks>()) {
    // The link may be called after this controller is gone, so it holds a checked reference and
    // not a bare this.
    const engine::Ref<RoomController> self(this);
    links->otherSoldierStarted = [self](engine::GameObject& soldier) {
      if (RoomController* rc = self.Get()) rc->AddOtherPlayer(soldier);
    };
  }
  client.ResumeMessages();
  net::NetworkIdentity* identity = GetComponent<net::NetworkIdentity>();
  if (identity == nullptr) identity = Object().AddComponent<net::NetworkIdentity>();
  // The id is a constant, so the controller has the same one on each client and remote calls find
  // their counterpart.
  if (!identity->SetViewId(kNetworkId))
    GetEngine().GetLog().Error("The round controller could not take its network identity");
  settings.roundController = this;
  settings.input.SetMenuOpened(true);
  windows_.SetLeavingRoom(false);
  windows_.Open(RoomWindow::Scoreboard);  // the round begins on the scoreboard, where the team is chosen
  hud_.hitIndicator.Clear();
  // Companions get their back-reference before the first wait, and so before Update begins to
  // enable and disable them.
  ForEachCompanion([this](RoomCompanion& c) { c.SetRoomController(*this); });
  co_await engine::EndOfFrame();

  // The player enters with no kills, no deaths, no team and no soldier, whatever an earlier room
  // left in these properties.
  const bool written =
      client.SetLocalPlayerProperties(net::Table{{std::string(props::kKills), net::Value(0)},
                                                 {std::string(props::kDeaths), net::Value(0)},
                                                 {std::string(props::kPing), net::Value(client.RoundTripMs())},
                                                 {std::string(props::kTeam), net::Value(props::team::kNone)},
                                                 {std::string(props::kPlayerHP), net::Value(props::kNoSoldier)}});
  WarnIfRefused(written, "the player's start");
  RefreshPlayerList();
  life_.Begin();
  hud_.frameRate.Start();
  co_await engine::EndOfFrame();

  const net::RoomState* room = client.CurrentRoom();
  // The master client starts the clock and writes it to the room; the others take over the time
  // and status they find there.
  if (client.IsMasterClient()) {
    round_.referenceTime = ServerTimeFloat();
    round_.currentGameStatus = props::status::kRunning;
    WarnIfRefused(
        client.SetRoomProperties(net::Table{{std::string(props::kReferenceTime), net::Value(round_.referenceTime)},
                                            {std::string(props::kGameStatus), net::Value(props::status::kRunning)},
                                            {std::string(props::kTeamAScore), net::Value(0)},
                                            {std::string(props::kTeamBScore), net::Value(0)}}),
        "the round's start");
  } else if (room != nullptr) {
    round_.referenceTime = props::ReadReferenceTime(room->properties);
    round_.currentGameStatus = props::ReadGameStatus(room->properties);
  }
  co_await engine::EndOfFrame();

  // Asked for again after the wait, because the room may have been left in the meantime; the
  // earlier pointer is not relied on.
  room = client.CurrentRoom();
  if (room != nullptr) {
    round_.currentGameMode = props::ReadGameMode(room->properties);
    round_.roundDuration = props::ReadRoundDuration(room->properties);
    round_.currentKillLimit = props::ReadKillLimit(room->properties);
    TakeWinningPlayer(props::ReadWinningPlayer(room->properties).value_or(0));
  }
  ReadTeamScores();
  // Marks the present status as handled, so that joining in mid-round or in the pause is not taken
  // for a start or an end.
  round_.previousGameStatus = round_.currentGameStatus;
  PostLocalActivity(LocalPlayerName() + " joined room");
  InvokeRepeating(kRefreshPingMethod, kPingInterval, kPingInterval);
  settings.currentGameMode = round_.currentGameMode;
  co_await engine::EndOfFrame();

  doneSetup_ = true;
}

void RoomController::ReadTeamScores() {
  if (const net::RoomState* room = Client().CurrentRoom()) game::ReadTeamScores(round_, room->properties);
}

// Time, status and winner go out in one write, so a reader does not see a new status with an old
// time. Scores are zeroed only for a running round, which keeps the final score through the pause.
// The local status is left alone here and follows when the room's change is reported.
void RoomController::ResetGameStatus(int statusIndex, int winnerActor) {
  round_.referenceTime = ServerTimeFloat();
  net::Table write{{std::string(props::kReferenceTime), net::Value(round_.referenceTime)},
                   {std::string(props::kGameStatus), net::Value(statusIndex)}};
  if (statusIndex == props::status::kRunning) {
    write.Set(props::kTeamAScore, net::Value(0));
    write.Set(props::kTeamBScore, net::Value(0));
  }
  // An empty string stands for "no winner"; readers accept only a player reference.
  write.Set(props::kWinningPlayer, winnerActor > 0 ? net::Value(net::PlayerRef{winnerActor}) : net::Value(""));
  WarnIfRefused(Client().SetRoomProperties(write), "the round's status");
}

engine::Routine RoomController::ResetPlayersKillsDeaths() {
  // Nothing can be zeroed while the player list is empty, so the routine waits for it.
  co_await engine::WaitUntil([this] { return !Client().Players().empty(); });
  net::NetworkClient& client = Client();
  // The actor numbers are copied first, so that no properties are written while the client's
  // player list is being walked.
  std::vector<std::int32_t> actors;
  for (const net::Player& p : client.Players()) actors.push_back(p.actor);
  for (std::int32_t actor : actors)
    WarnIfRefused(client.SetPlayerProperties(actor, net::Table{{std::string(props::kKills), net::Value(0)},
                                                               {std::string(props::kDeaths), net::Value(0)}}),
                  "a player's zeroed score");
}

void RoomController::FixedUpdate() {
  if (!doneSetup_) return;
  if (AgeActionReports(actionReports_, GetEngine().GetTime().fixedDeltaTime)) Settings().updateActionReports = true;
  const float now = ServerTimeFloat();
  // The clock only returns a decision; everything that is written to the room happens in the cases
  // below.
  switch (StepRoundClock(round_, now, Client().IsMasterClient())) {
    case RoundDecision::None: break;
    case RoundDecision::StartNextRound: ResetGameStatus(props::status::kRunning, 0); break;
    case RoundDecision::EndRound: EndRound(); break;
    case RoundDecision::WriteReferenceTime:
      // Writes the time as StepRoundClock left it in round_; nothing here works it out.
      WarnIfRefused(Client().SetRoomProperties(
                        net::Table{{std::string(props::kReferenceTime), net::Value(round_.referenceTime)}}),
                    "the reference time");
      GetEngine().GetLog().Info("Reference time missing, setting it again");
      break;
  }
}

// In TDM the scores give the status and winner stays 0. In FFA the status stays kNoTeamWinner and
// the winner is the first in the sorted list; if two players lead with 5 kills, the one earlier in
// the room's order wins.
void RoomController::EndRound() {
  int status = props::status::kNoTeamWinner;
  int winner = 0;
  if (round_.currentGameMode == props::kModeTDM) {
    // Read afresh, so that the result rests on the room's scores and not on an older copy.
    ReadTeamScores();
    status = round::TdmEndStatus(round_.teamAScore, round_.teamBScore);
  } else if (round_.currentGameMode == props::kModeFFA) {
    RefreshPlayerList();
    if (!playerList_.teamAPlayers.empty()) winner = playerList_.teamAPlayers.front().actor;
  }
  ResetGameStatus(status, winner);
}

void RoomController::ShowScoreboard() {
  windows_.Toggle(RoomWindow::Scoreboard);
  // The list is rebuilt only when the window opens, not when it closes.
  if (windows_.IsOpen(RoomWindow::Scoreboard)) RefreshPlayerList();
}

void RoomController::OpenBuyMenu() {
  if (!life_.CanOpenBuyWindow()) return;
  windows_.Toggle(RoomWindow::Buy);
}

// Companions are found by type among the components of this same object, so a new one needs no
// registration here.
void RoomController::ForEachCompanion(const std::function<void(RoomCompanion&)>& f) {
  for (const auto& c : Object().Components())
    if (auto* companion = dynamic_cast<RoomCompanion*>(c.get())) f(*companion);
}

bool RoomController::CompanionHoldsInput() const {
  for (const auto& c : Object().Components())
    if (const auto* companion = dynamic_cast<const RoomCompanion*>(c.get());
        companion != nullptr && companion->HoldsInput())
      return true;
  return false;
}

void RoomController::EnableWindowCompanions() {
  for (const auto& c : Object().Components()) {
    const auto* companion = dynamic_cast<const RoomCompanion*>(c.get());
    // Window() returning None marks a companion that is not tied to a window; its enabled state is
    // left alone.
    if (companion == nullptr || companion->Window() == RoomWindow::None) continue;
    const bool open = windows_.IsOpen(companion->Window());
    // Set only on a difference, so SetEnabled is called when a window opens or closes and not in
    // every frame.
    if (c->Enabled() != open) c->SetEnabled(open);
  }
}

void RoomController::Update() {
  if (!doneSetup_) return;
  engine::Engine& engine = GetEngine();
  const engine::Input& input = engine.GetInput();
  GameSettings& settings = Settings();

  // Both keys pressed in one frame toggle the scoreboard once, not twice.
  if (input.GetKeyDown(engine::Key::Tab) || input.GetKeyDown(engine::Key::Escape)) ShowScoreboard();
  // Runs before the buy-menu key is read, so the companion of a window opened by that key is
  // enabled in the next frame.
  EnableWindowCompanions();
  if (input.GetKeyDown(settings.playerKeys[GameSettings::kBuyMenuKeyIndex])) OpenBuyMenu();
  // Comes after both keys, so the input state matches the windows as this frame leaves them. An
  // open chat line counts as well.
  settings.input.SetMenuOpened(windows_.MenuOpened(CompanionHoldsInput()));
  life_.Frame();

  const engine::Time& time = engine.GetTime();
  // The HUD returns a value only when it has a new figure; until then the old one stays.
  if (const auto fps = hud_.Frame(time.deltaTime, time.timeScale)) settings.currentFPS = *fps;
}

void RoomController::TakeWinningPlayer(int actor) {
  // Looked up on every change of the room, so a peer that joins during the pause shows the
  // winner too.
  const net::Player* winner = actor != 0 ? Client().FindPlayer(actor) : nullptr;
  // The name is null for actor 0 and for a player who is not in the room; the number is passed on
  // either way.
  game::TakeWinningPlayer(round_, actor, winner != nullptr ? &winner->name : nullptr);
}

// Brings round_ up to date first and then looks for a change of status. The start and end branches
// set previousGameStatus when they are done, so later changes in the same round do not run them
// again.
void RoomController::OnRoomPropertiesChanged(const net::Table& /*changed*/) {
  net::NetworkClient& client = Client();
  if (const net::RoomState* room = client.CurrentRoom()) {
    ReadRound(round_, room->properties);
    TakeWinningPlayer(props::ReadWinningPlayer(room->properties).value_or(0));
  }
  if (!round_.Running()) {
    // Stopped on each change while no round runs, not just on the first, so no respawn countdown
    // goes on into the pause.
    life_.StopCountdown();
    if (round_.currentGameStatus != round_.previousGameStatus) {
      // The round has just ended.
      life_.EndOfRound();
      windows_.Close(RoomWindow::Scoreboard);
      // 0 means no winner; without the first test it would match a local actor number of 0.
      if (round_.winningPlayer != 0 && round_.winningPlayer == client.LocalActor())
        if (auto* cash = GetComponent<CashEconomy>()) cash->AddCashDelayed();
      round_.previousGameStatus = round_.currentGameStatus;
    }
  } else if (round_.previousGameStatus != props::status::kRunning) {
    // A new round has begun.
    if (client.IsMasterClient()) StartRoutine(ResetPlayersKillsDeaths(), "ResetPlayersKillsDeaths");
    int team = props::team::kNone;
    if (const net::Player* local = client.LocalPlayer()) team = props::ReadTeam(local->properties);
    SetOurTeam(team);
    // A player without a team stays a spectator in the new round.
    if (team == props::team::kA || team == props::team::kB) SpawnPlayer(team);
    round_.previousGameStatus = props::status::kRunning;
  }
}

// The list is rebuilt first, because the kill-limit test below takes its first entry as the
// leader.
void RoomController::OnPlayerPropertiesChanged(const net::Player& /*player*/, const net::Table& /*changed*/) {
  RefreshPlayerList();
  net::NetworkClient& client = Client();
  if (const net::Player* local = client.LocalPlayer()) life_.ReadHealth(local->properties);
  if (client.IsMasterClient() && round_.currentGameMode == props::kModeFFA && round_.Running() &&
      !playerList_.teamAPlayers.empty()) {
    const net::Player& top = playerList_.teamAPlayers.front();
    // Time since the round began: with a reference time of 100 and a server time of 130 it is 30.
    const float intoRound = ServerTimeFloat() - round_.referenceTime;
    if (round::KillLimitReached(props::ReadCounter(top.properties, props::kKills), round_.currentKillLimit, intoRound))
      ResetGameStatus(props::status::kNoTeamWinner, top.actor);
  }
}

void RoomController::OnPlayerJoined(const net::Player& player) { PostLocalActivity(player.name + " joined room"); }

void RoomController::OnPlayerLeft(const net::Player& player) {
  PostLocalActivity(player.name + " left room");
  RefreshPlayerList();
}

// Only logs the client's last error; a refused write is not tried again.
void RoomController::WarnIfRefused(bool written, std::string_view what) {
  if (!written) GetEngine().GetLog().Warning("Not written, " + std::string(what) + ": " + Client().Core().LastError());
}

void RoomController::OnLeftRoom() { GetEngine().LoadScene(scene_names::kMenuScene); }

void RoomController::OnDisconnected(const net::ConnectionEnd& end) {
  // Kept in the settings, not in this scene's objects, so the connect menu can show it. Leaving by
  // choice is no error and sets no text.
  if (end.reason != net::CloseReason::ClientLeft) Settings().errorText = std::string(DisconnectedText(end.reason));
}

// Falls back to the name held by the client when the local player is not in a room's list.
std::string RoomController::LocalPlayerName() const {
  const net::NetworkClient& client = Client();
  if (const net::Player* local = client.LocalPlayer()) return local->name;
  return client.PlayerName();
}

}  // namespace game
