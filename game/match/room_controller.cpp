#include "game/match/room_controller.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/method_table.h"
#include "engine/core/reflect.h"
#include "game/match/room_companion.h"
#include "game/match/round_clock.h"
#include "game/match/scene_names.h"
#include "game/settings/game_settings.h"
#include "game/settings/properties.h"
#include "game/settings/property_readers.h"
#include "net/package/network_client.h"
#include "net/package/network_identity.h"

namespace game {

RoomController* CurrentRoomController(engine::Engine& engine) { return Settings(engine).rc.Get(); }

net::NetworkClient& RoomController::Client() const { return GetEngine().Get<net::NetworkClient>(); }
GameSettings& RoomController::Settings() const { return game::Settings(GetEngine()); }

float RoomController::ServerTimeFloat() const { return static_cast<float>(Client().ServerTime()); }

void RoomController::Reflect(engine::Reflector& r) {
  r.Field("playerPrefab", playerPrefab);
  r.Field("welcomeCamera", welcomeCamera);
  r.Field("waitBeforeRespawn", waitBeforeRespawn);
  r.Field("updateInterval", updateInterval);
}

void RoomController::RegisterMethods(engine::MethodTable& t) {
  t.Add("RefreshPing", [this] { RefreshPing(); });
}

void RoomController::RegisterRpcs(net::RpcTable& table) {
  table.Add("PostActivityRemote", this, &RoomController::PostActivityRemote);
}

void RoomController::Awake() {
  Client().AddListener(this);
  listening_ = true;
}

void RoomController::OnDestroy() {
  if (listening_)
    if (net::NetworkClient* client = GetEngine().Find<net::NetworkClient>()) client->RemoveListener(this);
}

void RoomController::Start() { StartRoutine(StartUp(), "StartUp"); }

engine::Routine RoomController::StartUp() {
  net::NetworkClient& client = Client();
  GameSettings& settings = Settings();

  // Messages of other peers waited since the room was joined; they now find this controller and
  // the spawn lists in place.
  client.ResumeMessages();
  net::NetworkIdentity* identity = GetComponent<net::NetworkIdentity>();
  if (identity == nullptr) identity = Object().AddComponent<net::NetworkIdentity>();
  if (!identity->SetViewId(kNetworkId))
    GetEngine().GetLog().Error("The round controller could not take its network identity");
  settings.rc = this;
  settings.menuOpened = true;
  leavingRoom = false;
  showScoreBoard = true;  // the round begins on the scoreboard, where the team is chosen
  showOptions = showBuyMenu = eneteredBuySpot = false;
  timeToPurchase = 0;
  hitIndicator.Clear();
  for (const auto& c : Object().Components())
    if (auto* companion = dynamic_cast<RoomCompanion*>(c.get())) companion->SetRoomController(*this);
  cameraTarget = nullptr;
  co_await engine::EndOfFrame();

  client.SetLocalPlayerProperties(net::Table{{std::string(props::kKills), net::Value(0)},
                                             {std::string(props::kDeaths), net::Value(0)},
                                             {std::string(props::kPing), net::Value(client.RoundTripMs())},
                                             {std::string(props::kTeam), net::Value(props::team::kNone)},
                                             {std::string(props::kPlayerHP), net::Value(props::kNoSoldier)}});
  RefreshPlayerList();
  if (engine::GameObject* camera = welcomeCamera.Get()) {
    defaultCamPos = camera->GetTransform().Position();
    defaultCamRot = camera->GetTransform().Rotation();
  }
  timeleft = updateInterval;
  co_await engine::EndOfFrame();

  const net::RoomState* room = client.CurrentRoom();
  if (client.IsMasterClient()) {
    referenceTime = ServerTimeFloat();
    currentGameStatus = props::status::kRunning;
    client.SetRoomProperties(net::Table{{std::string(props::kReferenceTime), net::Value(referenceTime)},
                                        {std::string(props::kGameStatus), net::Value(props::status::kRunning)},
                                        {std::string(props::kTeamAScore), net::Value(0)},
                                        {std::string(props::kTeamBScore), net::Value(0)}});
  } else if (room != nullptr) {
    referenceTime = props::ReadReferenceTime(room->properties);
    currentGameStatus = props::ReadGameStatus(room->properties);
  }
  co_await engine::EndOfFrame();

  room = client.CurrentRoom();
  if (room != nullptr) {
    currentGameMode = props::ReadGameMode(room->properties);
    roundDuration = props::ReadRoundDuration(room->properties);
    currentKillLimit = props::ReadKillLimit(room->properties);
    TakeWinningPlayer(props::ReadWinningPlayer(room->properties).value_or(0));
  }
  GetTeamScores();
  previousGameStatus = currentGameStatus;
  PostLocalActivity(LocalPlayerName() + " joined room");
  InvokeRepeating("RefreshPing", kPingInterval, kPingInterval);
  settings.currentGameMode = currentGameMode;
  co_await engine::EndOfFrame();

  doneSetup = true;
}

void RoomController::GetTeamScores() {
  if (const net::RoomState* room = Client().CurrentRoom()) {
    teamAScore = props::ReadCounter(room->properties, props::kTeamAScore);
    teamBScore = props::ReadCounter(room->properties, props::kTeamBScore);
  }
}

void RoomController::ResetGameStatus(int statusIndex, int winnerActor) {
  referenceTime = ServerTimeFloat();
  net::Table write{{std::string(props::kReferenceTime), net::Value(referenceTime)},
                   {std::string(props::kGameStatus), net::Value(statusIndex)}};
  if (statusIndex == props::status::kRunning) {
    write.Set(props::kTeamAScore, net::Value(0));
    write.Set(props::kTeamBScore, net::Value(0));
  }
  // An empty string stands for "no winner"; readers accept only a player reference.
  write.Set(props::kWinningPlayer, winnerActor > 0 ? net::Value(net::PlayerRef{winnerActor}) : net::Value(""));
  Client().SetRoomProperties(write);
}

engine::Routine RoomController::ResetPlayersKillsDeaths() {
  co_await engine::WaitUntil([this] { return !Client().Players().empty(); });
  net::NetworkClient& client = Client();
  std::vector<std::int32_t> actors;
  for (const net::Player& p : client.Players()) actors.push_back(p.actor);
  for (std::int32_t actor : actors)
    client.SetPlayerProperties(
        actor, net::Table{{std::string(props::kKills), net::Value(0)}, {std::string(props::kDeaths), net::Value(0)}});
}

void RoomController::FixedUpdate() {
  if (!doneSetup) return;
  if (AgeActionReports(actionReports, GetEngine().GetTime().fixedDeltaTime)) Settings().updateActionReports = true;
  RoundFixedStep();
}

void RoomController::RoundFixedStep() {
  net::NetworkClient& client = Client();
  const float now = ServerTimeFloat();
  const float elapsed = round::ElapsedTenths(now, referenceTime);
  const bool master = client.IsMasterClient();

  if (currentGameStatus != props::status::kRunning) {
    currentRoundTime = round::kEndOfRoundPauseSeconds - elapsed;
    roundTimeString = "00:00";
    if (master && currentRoundTime < 1) ResetGameStatus(props::status::kRunning, 0);
    return;
  }

  currentRoundTime = roundDuration - elapsed;
  roundTimeString = round::FormatRoundClock(currentRoundTime);
  const round::ClockParts clock = round::RoundClockParts(currentRoundTime);
  seconds = static_cast<float>(clock.seconds);
  minutes = static_cast<float>(clock.minutes);
  if (!master) return;

  if (currentRoundTime < 1 && now > 0 && referenceTime > 0) {
    int status = props::status::kNoTeamWinner;
    int winner = 0;
    if (currentGameMode == props::kModeTDM) {
      GetTeamScores();
      status = round::TdmEndStatus(teamAScore, teamBScore);
    } else if (currentGameMode == props::kModeFFA) {
      RefreshPlayerList();
      if (!teamAPlayers.empty()) winner = teamAPlayers.front().actor;
    }
    ResetGameStatus(status, winner);
  } else if (referenceTime < 1) {
    referenceTime = now;
    client.SetRoomProperties(net::Table{{std::string(props::kReferenceTime), net::Value(referenceTime)}});
    GetEngine().GetLog().Info("Reference time missing, setting it again");
  }
}

void RoomController::ShowScoreboard() {
  showScoreBoard = !showScoreBoard;
  showBuyMenu = false;
  showOptions = false;
  if (showScoreBoard) RefreshPlayerList();
}

bool RoomController::CompanionHoldsInput() const {
  for (const auto& c : Object().Components())
    if (const auto* companion = dynamic_cast<const RoomCompanion*>(c.get());
        companion != nullptr && companion->HoldsInput())
      return true;
  return false;
}

void RoomController::EnableCompanion(std::string_view typeName, bool enabled) {
  for (const auto& c : Object().Components())
    if (c->TypeName() == typeName && c->Enabled() != enabled) c->SetEnabled(enabled);
}

void RoomController::Update() {
  if (!doneSetup) return;
  engine::Engine& engine = GetEngine();
  const engine::Input& input = engine.GetInput();
  GameSettings& settings = Settings();

  if (input.GetKeyDown(engine::Key::Tab) || input.GetKeyDown(engine::Key::Escape)) ShowScoreboard();
  EnableCompanion("OptionsSettings", showOptions);
  EnableCompanion("Scoreboard", showScoreBoard);
  EnableCompanion("BuyMenu", showBuyMenu);
  if (input.GetKeyDown(settings.playerKeys[GameSettings::kBuyMenuKeyIndex])) OpenBuyMenu();
  settings.menuOpened = showScoreBoard || showBuyMenu || CompanionHoldsInput() || showOptions;
  if (!ourPlayer) eneteredBuySpot = false;

  const engine::Time& time = engine.GetTime();
  timeleft -= time.deltaTime;
  if (time.deltaTime > 0) accum += time.timeScale / time.deltaTime;
  ++frames;
  if (timeleft <= 0) {
    settings.currentFPS = frames > 0 ? accum / static_cast<float>(frames) : 0;
    timeleft = updateInterval;
    accum = 0;
    frames = 0;
  }
  distance += (5 - distance) * std::clamp(time.deltaTime * 10.5f, 0.0f, 1.0f);
}

void RoomController::ReadRoomProperties() {
  const net::RoomState* room = Client().CurrentRoom();
  if (room == nullptr) return;
  const net::Table& p = room->properties;
  teamAScore = props::ReadCounter(p, props::kTeamAScore);
  teamBScore = props::ReadCounter(p, props::kTeamBScore);
  referenceTime = props::ReadReferenceTime(p);
  currentGameStatus = props::ReadGameStatus(p);
  currentGameMode = props::ReadGameMode(p);
  if (p.Contains(props::kKillLimit)) currentKillLimit = props::ReadKillLimit(p);
  TakeWinningPlayer(props::ReadWinningPlayer(p).value_or(0));
}

void RoomController::TakeWinningPlayer(int actor) {
  // Looked up on every change of the room, so a peer that joins during the pause shows the
  // winner too; the name stays when the winner leaves the room during the pause.
  if (actor == 0) {
    winningPlayerName.clear();
  } else if (const net::Player* winner = Client().FindPlayer(actor)) {
    winningPlayerName = winner->name;
  } else if (actor != winningPlayer) {
    winningPlayerName.clear();
  }
  winningPlayer = actor;
}

void RoomController::OnRoomPropertiesChanged(const net::Table& /*changed*/) {
  ReadRoomProperties();
  net::NetworkClient& client = Client();
  GameSettings& settings = Settings();
  if (currentGameStatus != props::status::kRunning) {
    StopRoutine("RespawnCountdown");
    currentRespawnTime = kNoCountdown;
    if (currentGameStatus != previousGameStatus) {
      // The round has just ended.
      DestroyOurPlayer();
      ShowWelcomeCamera(true);
      showScoreBoard = false;
      // The FFA winner's round-win payment comes with the cash economy.
      previousGameStatus = currentGameStatus;
    }
  } else if (previousGameStatus != props::status::kRunning) {
    // A new round has begun.
    if (client.IsMasterClient()) StartRoutine(ResetPlayersKillsDeaths(), "ResetPlayersKillsDeaths");
    int team = props::team::kNone;
    if (const net::Player* local = client.LocalPlayer()) team = props::ReadTeam(local->properties);
    ourTeam = team;
    settings.ourTeam = team;
    if (team == props::team::kA || team == props::team::kB) SpawnPlayer(team);
    previousGameStatus = props::status::kRunning;
  }
}

void RoomController::OnPlayerPropertiesChanged(const net::Player& /*player*/, const net::Table& /*changed*/) {
  RefreshPlayerList();
  net::NetworkClient& client = Client();
  if (const net::Player* local = client.LocalPlayer(); local != nullptr && local->properties.Contains(props::kPlayerHP))
    currentHP = props::ReadHealth(local->properties);
  if (client.IsMasterClient() && currentGameMode == props::kModeFFA && currentGameStatus == props::status::kRunning &&
      !teamAPlayers.empty()) {
    const net::Player& top = teamAPlayers.front();
    const float intoRound = ServerTimeFloat() - referenceTime;
    if (round::KillLimitReached(props::ReadCounter(top.properties, props::kKills), currentKillLimit, intoRound))
      ResetGameStatus(props::status::kNoTeamWinner, top.actor);
  }
}

void RoomController::OnPlayerJoined(const net::Player& player) { PostLocalActivity(player.name + " joined room"); }

void RoomController::OnPlayerLeft(const net::Player& player) {
  PostLocalActivity(player.name + " left room");
  RefreshPlayerList();
}

void RoomController::OnLeftRoom() { GetEngine().LoadScene(scene_names::kMenuScene); }

std::string RoomController::LocalPlayerName() const {
  const net::NetworkClient& client = Client();
  if (const net::Player* local = client.LocalPlayer()) return local->name;
  return client.PlayerName();
}

bool RoomController::LocalTeam(int& team) const {
  const net::Player* local = Client().LocalPlayer();
  if (local == nullptr) return false;
  const net::Value* v = local->properties.Find(props::kTeam);
  const std::int32_t* code = v != nullptr ? v->As<std::int32_t>() : nullptr;
  if (code == nullptr) return false;
  team = *code;
  return true;
}

}  // namespace game
