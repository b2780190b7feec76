/*
 * Takes the player from the menu scene into a room's map. Awake registers the object as a network
 * listener and restores the stored choices; the refresh and join routines then poll the client
 * once per frame until it is connected. The service's answers come back through the listener
 * methods: OnJoinedRoom pauses messages and loads the map, and OnSceneLoaded hands over to
 * EnterLevel. Failures meet in ShowError, which stores the text in GameSettings and stops the
 * routines. loadingMap and joinRequested_ decide whether a lost connection counts as a failure.
 */
#include "game/match/connect_menu.h"

#include <optional>

#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/store/key_value_store.h"
#include "game/match/connection_end_text.h"
#include "game/match/level_entry.h"
#include "game/match/menu_companion.h"
#include "game/match/menu_rules.h"
#include "game/match/service_config.h"
#include "game/settings/game_settings.h"
#include "game/settings/properties.h"
#include "game/settings/property_readers.h"
#include "net/package/network_client.h"

namespace game {
namespace {

constexpr float kBackgroundTimeoutSeconds = 45;
constexpr double kRefreshSettleSeconds = 0.75;
constexpr double kJoinSettleSeconds = 0.5;
constexpr int kTargetFrameRate = 60;
constexpr int kRandomNameMin = 11111;
constexpr int kRandomNameMax = 99999;  // exclusive

// A stored list index; a value that is not an integer (a hand-edited store) reads as one
// outside every list, so the caller's fallback applies.
std::optional<int> StoredInt(engine::KeyValueStore& store, const std::string& key) {
  if (!store.HasKey(key)) return std::nullopt;
  return store.GetInt(key, -1);
}

}  // namespace

void AvailableMaps::Reflect(engine::Reflector& r) {
  r.Field("mapName", mapName);
  r.Field("mapPreview", mapPreview);
}

void ConnectMenu::Reflect(engine::Reflector& r) {
  r.Field("roomControllerPrefab", roomControllerPrefab);
  r.Field("buySpotPrefab", buySpotPrefab);
  r.Field("defaultMapPreview", defaultMapPreview);
  r.Field("availableMaps", availableMaps);
  r.Field("selectedRegion", selectedRegion);
}

net::NetworkClient& ConnectMenu::Client() const { return GetEngine().Get<net::NetworkClient>(); }
// The member hides the free function of the same name, so the call has to be qualified.
GameSettings& ConnectMenu::Settings() const { return game::Settings(GetEngine()); }

void ConnectMenu::Awake() {
  engine::Engine& e = GetEngine();
  // The object has to outlive the menu scene, because OnSceneLoaded runs on it after the map has
  // loaded.
  e.KeepAcrossLoads(&Object());
  currentWindow = CurrentWindow::Main;
  // The companion is recognised by its interface, which keeps its concrete type out of this code.
  // Should several exist, each gets the menu but optionsWindow keeps the last.
  for (const auto& c : Object().Components()) {
    auto* companion = dynamic_cast<MenuCompanion*>(c.get());
    if (companion == nullptr) continue;
    optionsWindow = engine::Ref<engine::Component>(c.get());
    companion->SetConnectMenu(*this);
  }

  Client().AddListener(this);
  listening_ = true;

  // The error text lives in GameSettings, not in this object, so it may already be set when the
  // menu starts. Raising loadingMap brings up the screen that goes with it.
  if (!Settings().errorText.empty()) loadingMap = true;

  Client().SetPreferredRegion(selectedRegion);
  Client().SetBackgroundTimeout(kBackgroundTimeoutSeconds);

  e.GetDisplay().SetPointerLocked(false);
  e.GetDisplay().SetPointerVisible(true);

  // The upper bound is exclusive, so the numbers run from 11111 to 99998 and have five digits.
  roomName = "Gaming Room " + std::to_string(e.GetRandom().Range(kRandomNameMin, kRandomNameMax));
  playerName = "Player " + std::to_string(e.GetRandom().Range(kRandomNameMin, kRandomNameMax));

  engine::KeyValueStore& store = e.Store();
  if (HasStoredName()) {
    playerName = store.GetString(playerNamePrefsName);
  } else {
    // Without a usable stored name the profile window comes first, with the random name as the
    // starting text.
    currentWindow = CurrentWindow::Profile;
    tmpPlayerName = playerName;
  }

  const int limitCount = static_cast<int>(playerLimits.size());
  // The fallback is the middle of the list: 8 limits give index 4, a room for 10 players.
  selectedPlayerLimit = StoredIndexOr(StoredInt(store, playerLimitPrefsName), limitCount, limitCount / 2);
  selectedGameMode = StoredIndexOr(StoredInt(store, gameModePrefsName), static_cast<int>(gameModes.size()), 0);
  selectedMap = StoredIndexOr(StoredInt(store, selectedMapPrefsName), static_cast<int>(availableMaps.size()), 0);

  const Resolution r = MenuResolution(e.GetDisplay().Width(), e.GetDisplay().Height());
  e.GetDisplay().SetResolution(r.width, r.height, true);
  e.GetDisplay().SetTargetFrameRate(kTargetFrameRate);
}

bool ConnectMenu::HasStoredName() const {
  // A stored name that is blank (or not a text at all) is no name: the player picks one.
  const engine::KeyValueStore& store = GetEngine().Store();
  return store.HasKey(playerNamePrefsName) &&
         store.GetString(playerNamePrefsName).find_first_not_of(' ') != std::string::npos;
}

void ConnectMenu::OnDestroy() {
  // listening_ keeps this from removing a listener that Awake did not add.
  if (listening_) Client().RemoveListener(this);
  listening_ = false;
}

void ConnectMenu::Update() {
  // Derived from currentWindow on each update, so changing currentWindow is enough to show or hide
  // the options; an enabled state set elsewhere is overwritten.
  if (engine::Component* options = optionsWindow.Get()) options->SetEnabled(currentWindow == CurrentWindow::Options);
}

// True means that the client is not disconnected or that an attempt has started, not that the
// connection stands, so callers go on polling IsConnected. On false the error has already been
// shown and the routines stopped, and the caller should just return.
bool ConnectMenu::ConnectIfDisconnected() {
  net::NetworkClient& client = Client();
  if (client.State() != net::ConnectionState::Disconnected) return true;
  const ServiceConfig& service = GetEngine().Get<ServiceConfig>();
  net::ClientSettings settings;
  settings.host = service.host;
  settings.port = service.port;
  settings.gameVersion = networkVersion;
  settings.region = selectedRegion;
  settings.playerName = playerName;
  settings.backgroundTimeout = kBackgroundTimeoutSeconds;
  if (client.Connect(settings)) return true;
  // Not even the attempt could start (no address, no socket): the same as a failed connection.
  OnConnectionFailed(net::ConnectionEnd{.reason = net::CloseReason::BadAddress, .cause = client.Core().LastError()});
  return false;
}

engine::Routine ConnectMenu::RefreshRooms() {
  net::NetworkClient& client = Client();
  refreshingRooms = true;
  // The index refers to the old room list and would point at a different room in the new one.
  selectedRoom = -1;
  while (client.IsConnected()) {
    // The state check keeps the loop from asking for a disconnect again while one is in progress.
    if (client.State() != net::ConnectionState::Disconnecting) client.Disconnect();
    co_await engine::NextFrame();
  }
  // Checking on each frame also starts a new attempt if the client falls back to Disconnected
  // before it is connected.
  while (!client.IsConnected()) {
    if (!ConnectIfDisconnected()) co_return;
    co_await engine::NextFrame();
  }
  // The figures below are read once, so they are taken only after the new connection has had this
  // time to settle.
  co_await engine::WaitSeconds(kRefreshSettleSeconds);
  currentPing = client.RoundTripMs();
  availableRooms = client.RoomList();
  totalPlayers = client.PlayersOnline();
  totalRooms = static_cast<int>(availableRooms.size());
  refreshingRooms = false;
}

net::RoomOptions ConnectMenu::MakeRoomOptions(std::string_view mapName, int maxPlayers, std::string_view gameMode,
                                              float roundDuration, int killLimit) {
  net::RoomOptions options;
  options.maxPlayers = maxPlayers;
  options.open = true;
  options.visible = true;
  options.cleanupOnLeave = true;
  options.ownWriteValues = props::OwnWriteValues();
  options.properties.Set(props::kMapName, net::Value(mapName));
  options.properties.Set(props::kGameMode, net::Value(gameMode));
  options.properties.Set(props::kRoundDuration, net::Value(roundDuration));
  options.lobbyKeys = {std::string(props::kMapName), std::string(props::kGameMode), std::string(props::kRoundDuration)};
  // A limit of 0 or less leaves the key out of both the properties and the lobby list, while 50
  // adds it to both. Readers of a room must therefore cope with a missing kill limit.
  if (killLimit > 0) {
    options.properties.Set(props::kKillLimit, net::Value(static_cast<std::int32_t>(killLimit)));
    options.lobbyKeys.emplace_back(props::kKillLimit);
  }
  return options;
}

// The strings are taken by value because the routine outlives the call that starts it; references
// could dangle after the first co_await.
engine::Routine ConnectMenu::JoinCreateRoom(std::string newRoomName, std::string newMapName, int newMaxPlayers,
                                            std::string newGameMode, float roundDuration, int newKillLimit) {
  net::NetworkClient& client = Client();
  // Set before the first wait, so that OnDisconnected treats a connection lost from here on as a
  // failure.
  loadingMap = true;
  GetEngine().GetLog().Info("Begin joining/creating new room");
  while (!client.IsConnected()) {
    if (!ConnectIfDisconnected()) co_return;
    co_await engine::NextFrame();
  }
  co_await engine::WaitSeconds(kJoinSettleSeconds);
  // A client that was already connected skipped Connect and its settings, so the current name is
  // passed on here.
  client.SetPlayerName(playerName);
  // The connection may have dropped during the wait. The routine ends itself here, so storing the
  // text is enough.
  if (!client.IsConnected()) {
    Settings().errorText = std::string(menu_text::kUnableToConnect);
    co_return;
  }
  const net::RoomOptions options = MakeRoomOptions(newMapName, newMaxPlayers, newGameMode, roundDuration, newKillLimit);
  // joinRequested_ is raised only for a request that went out. One refused on the spot takes the
  // same path as a refusal by the service.
  if (client.JoinOrCreateRoom(newRoomName, options)) joinRequested_ = true;
  else OnJoinRoomFailed(client.Core().LastError());
}

void ConnectMenu::StartRefreshRooms() { StartRoutine(RefreshRooms(), "RefreshRooms"); }

void ConnectMenu::StartJoinCreateRoom(std::string newRoomName, std::string newMapName, int newMaxPlayers,
                                      std::string newGameMode, float roundDuration, int newKillLimit) {
  StartRoutine(JoinCreateRoom(std::move(newRoomName), std::move(newMapName), newMaxPlayers, std::move(newGameMode),
                              roundDuration, newKillLimit),
               "JoinCreateRoom");
}

// Leaves loadingMap as it is, so a caller that needs the connecting screen raises it first. The
// routines must stop, or a polling loop would start connecting again behind the error.
void ConnectMenu::ShowError(std::string_view text) {
  joinRequested_ = false;
  Settings().errorText = std::string(text);
  StopAllRoutines();
}

void ConnectMenu::BackToMainMenu() {
  // Stopped first, so that a waiting join cannot send its request after the room has been left.
  StopAllRoutines();
  net::NetworkClient& client = Client();
  // A failed leave is only logged; the reset below has to run either way.
  if (client.InRoom() && !client.LeaveRoom())
    GetEngine().GetLog().Warning("The room could not be left: " + client.Core().LastError());
  // The map was never set up, so nothing else would resume the paused message processing.
  client.ResumeMessages();
  joinRequested_ = false;
  Settings().errorText.clear();
  loadingMap = false;
  currentWindow = CurrentWindow::Main;
}

void ConnectMenu::OnJoinedRoom() {
  engine::Engine& e = GetEngine();
  net::NetworkClient& client = Client();
  joinRequested_ = false;
  e.GetLog().Info("Done joining/creating new room");
  const net::RoomState* room = client.CurrentRoom();
  // Without a current room the name is empty and is left to the scene check below.
  const std::string mapName = room != nullptr ? room->properties.GetString(props::kMapName) : std::string();
  // Scene index 0 is refused as well; a room's map has to sit at 1 or above.
  if (e.Scenes().IndexOf(mapName) < 1) {
    // A room whose map this build does not have: say so and leave instead of waiting forever.
    e.GetLog().Warning("The room's map \"" + mapName + "\" is not in this build");
    if (!client.LeaveRoom()) e.GetLog().Warning("The room could not be left: " + client.Core().LastError());
    loadingMap = true;
    ShowError(menu_text::kRoomFailed);
    return;
  }
  // The round controller resumes processing once the map is set up, so that nothing from the
  // other peers arrives before it.
  client.PauseMessages();
  e.LoadScene(mapName);
}

// Joining and creating are one request, so both refusals show the same text and drop the service's
// reason.
void ConnectMenu::OnCreateRoomFailed(const std::string& /*reason*/) { ShowError(menu_text::kRoomFailed); }
void ConnectMenu::OnJoinRoomFailed(const std::string& /*reason*/) { ShowError(menu_text::kRoomFailed); }
void ConnectMenu::OnConnectionFailed(const net::ConnectionEnd& end) { ShowError(ConnectionFailedText(end.reason)); }

void ConnectMenu::OnSceneLoaded(int buildIndex) {
  // The menu object goes along because level entry removes it once the map is set up.
  EnterLevel(GetEngine(), buildIndex, {roomControllerPrefab, buySpotPrefab}, Object());
}

void ConnectMenu::OnDisconnected(const net::ConnectionEnd& end) {
  // A refresh drops the connection on purpose; a connection lost while the join awaits its
  // answer, or under the connecting screen, is a failure that would otherwise leave that screen
  // up for good.
  const bool ours = end.reason == net::CloseReason::ClientLeft;
  // A refresh from the room list has neither flag set and passes silently. While a join awaits its
  // answer even a ClientLeft end is shown; under loadingMap alone, only an end with another reason
  // is.
  if (joinRequested_ || (loadingMap && !ours)) ShowError(DisconnectedText(end.reason));
}

}  // namespace game
