#pragma once
// The first component that runs: it lives in the menu scene and survives scene loads, sets the
// screen up, keeps the player's name and lobby choices, connects to the multiplayer service,
// lists rooms, joins or creates one and loads the joined room's map. Its windows are drawn in
// connect_menu_windows.cpp.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/types.h"
#include "net/package/network_listener.h"
#include "net/protocol/messages.h"

namespace net {
class NetworkClient;
}

namespace game {

class GameSettings;

enum class CurrentWindow { Main = 0, PlayNow = 1, Options = 2, Profile = 3, None = 4 };

struct AvailableMaps {
  std::string mapName;  // the map scene's name, also shown to the player
  std::string mapPreview;  // texture name; empty: the default preview
  void Reflect(engine::Reflector& r);
};

namespace menu_text {
inline constexpr std::string_view kConnecting = "Connecting, please wait...";
inline constexpr std::string_view kUnableToConnect = "Unable to connect to Vantor Server, please try again";
inline constexpr std::string_view kRoomFailed = "Unable to create / join new room, please try again";
inline constexpr std::string_view kConnectionProblem = "Connection problem, please try again";
// Why a connection ended, when the service said so.
inline constexpr std::string_view kConnectionLost = "Connection to the server lost, please try again";
inline constexpr std::string_view kServerClosing = "The server is shutting down, please try again later";
inline constexpr std::string_view kServerFull = "The server is full, please try again later";
inline constexpr std::string_view kVersionMismatch = "This version of the game cannot play on this server";
inline constexpr std::string_view kTooManyMessages = "Disconnected for sending too many messages";
inline constexpr std::string_view kNoRooms = "No rooms created at the moment, be first one to create";
inline constexpr std::string_view kCredit = "Skarnhold, a small online shooter\nmade by the Skarnhold team";
inline constexpr std::string_view kCreditsAddress = "https://skarnhold.example/credits";
}  // namespace menu_text

class ConnectMenu : public engine::Behaviour<ConnectMenu>, public net::NetworkListener {
 public:
  static constexpr std::string_view kTypeName = "ConnectMenu";

  // --- scene fields ---
  std::string roomControllerPrefab;  // template names
  std::string buySpotPrefab;
  std::string defaultMapPreview;  // texture name
  std::vector<AvailableMaps> availableMaps;
  std::string selectedRegion;

  // --- state ---
  CurrentWindow currentWindow = CurrentWindow::Main;
  engine::Vec2 browseWindowSize{750, 500};
  engine::Vec2 roomBrowserScroll{0, 0};
  std::string buildVersion = "1.0";
  std::string networkVersion = "v1.0";
  int totalPlayers = 0;
  int totalRooms = 0;
  bool createRoom = false;
  std::string roomName;
  std::vector<int> playerLimits{2, 4, 6, 8, 10, 12, 14, 16};
  std::vector<std::string> gameModes{"TDM", "FFA"};
  std::vector<int> roundDurations{600, 900};  // by game-mode index
  std::vector<int> killLimits{25, 50, 75, 100};
  int selectedPlayerLimit = 0;
  int selectedGameMode = 0;
  int selectedMap = 0;
  int selectedKillLimit = 1;  // 50 kills; not stored between runs
  bool loadingMap = false;
  bool refreshingRooms = false;
  int roomFieldCurrentlyHovering = -1;
  int selectedRoom = -1;
  int currentPing = -1;
  std::vector<net::RoomInfo> availableRooms;
  std::string playerName;
  std::string tmpPlayerName;
  // The options window on the same object: its menu companion (its type lives with the other
  // windows).
  engine::Ref<engine::Component> optionsWindow;
  std::string playerNamePrefsName = "PlayerName";
  std::string playerLimitPrefsName = "SelectedPlayerLimit";
  std::string gameModePrefsName = "SelectedGameMode";
  std::string selectedMapPrefsName = "SelectedMap";

  // --- engine hooks ---
  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  // Level entry: sets the loaded map up and removes this object (level_entry.h).
  void OnSceneLoaded(int buildIndex) override;
  void OnGUI() override;
  void Reflect(engine::Reflector& r) override;
  std::string_view TypeName() const override { return kTypeName; }

  // --- routines ---
  // Drops the connection, connects anew and reads a fresh room list.
  engine::Routine RefreshRooms();
  // Connects if needed and joins the room of that name, creating it with these settings when it
  // does not exist.
  engine::Routine JoinCreateRoom(std::string newRoomName, std::string newMapName, int newMaxPlayers,
                                 std::string newGameMode, float roundDuration, int newKillLimit);
  void StartRefreshRooms();
  void StartJoinCreateRoom(std::string newRoomName, std::string newMapName, int newMaxPlayers, std::string newGameMode,
                           float roundDuration, int newKillLimit);

  // --- networking notifications ---
  void OnJoinedRoom() override;
  void OnCreateRoomFailed(const std::string& reason) override;
  void OnJoinRoomFailed(const std::string& reason) override;
  void OnConnectionFailed(const net::ConnectionEnd& end) override;
  void OnDisconnected(const net::ConnectionEnd& end) override;

  // The room options a new room is created with (the lobby-listed keys included).
  static net::RoomOptions MakeRoomOptions(std::string_view mapName, int maxPlayers, std::string_view gameMode,
                                          float roundDuration, int killLimit);

 private:
  net::NetworkClient& Client() const;
  GameSettings& Settings() const;
  // Starts connecting when the client is disconnected; false when even that cannot start.
  bool ConnectIfDisconnected();
  void ShowError(std::string_view text);
  // The error screen's way back: stops the routines, leaves a room, clears the error.
  void BackToMainMenu();
  bool HasStoredName() const;

  // Windows (connect_menu_windows.cpp).
  void DrawLoadingScreen(int centreX, int centreY, int width, int height);
  void DrawMainWindow(int centreX, int centreY);
  void DrawProfileWindow(int windowId);
  void DrawBrowseWindow(int windowId);
  void DrawCreateRoomForm(float width, float height);
  void DrawRoomList(float width, float height);
  void SavePlayerName();
  void StoreLobbyChoices();

  bool listening_ = false;
  bool joinRequested_ = false;  // a join-or-create awaits the service's answer
};

}  // namespace game
