// The connect menu's screens: credit and version labels, the connecting/error screen, the main
// window, the profile window and the browse window with the room list and the create-room form.
#include <algorithm>

#include "engine/core/engine.h"
#include "engine/gui/gui.h"
#include "engine/gui/gui_list_clipper.h"
#include "engine/store/key_value_store.h"
#include "game/match/connect_menu.h"
#include "game/settings/game_settings.h"
#include "game/settings/gui_styles.h"
#include "game/settings/properties.h"

namespace game {
namespace {

constexpr int kProfileWindowId = 1;
constexpr int kBrowseWindowId = 2;
constexpr int kMaxPlayerNameLength = 19;
constexpr int kMaxRoomNameLength = 55;
// Alpha of the rows the pointer is not on; the hovered row is drawn at 1.0.
constexpr float kRowAlphaNotHovered = 0.35f;
const engine::Color kYellow{1, 0.92f, 0.016f, 1};
const engine::Color kRed{1, 0, 0, 1};

// Only the space character counts as blank: "" and "   " give false, a tab gives true. The profile
// window uses this to decide whether a name may be saved.
bool HasNonSpace(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return c != ' '; });
}

}  // namespace

// Draws one screen per call. The two labels at the bottom left come first and so appear on every
// screen; after them loadingMap outranks currentWindow.
void ConnectMenu::OnGUI() {
  engine::Engine& e = GetEngine();
  engine::Gui& gui = e.Get<engine::Gui>();
  const GuiStyles& styles = Settings().Styles();
  gui.SetSkin(styles.guiSkin);
  const int width = e.GetDisplay().Width();
  const int height = e.GetDisplay().Height();
  const int centreX = width / 2;
  const int centreY = height / 2;

  gui.Label({15, height - 35, 400, 30}, menu_text::kCredit);
  gui.Label({15, height - 65, 300, 30}, "Version: " + buildVersion);

  // The early return also keeps the Credits button off the loading screen.
  if (loadingMap) {
    DrawLoadingScreen(centreX, centreY, width, height);
    return;
  }
  switch (currentWindow) {
    case CurrentWindow::Main: DrawMainWindow(centreX, centreY); break;
    case CurrentWindow::PlayNow: {
      // Half the window's size is taken off the centre: on a display 1280 wide, a window 700 wide
      // starts at 640 - 350 = 290.
      const engine::GuiRect rect{centreX - browseWindowSize.x / 2, centreY - browseWindowSize.y / 2, browseWindowSize.x,
                                 browseWindowSize.y};
      gui.Window(
          kBrowseWindowId, rect, [this](int id) { DrawBrowseWindow(id); }, "");
      break;
    }
    case CurrentWindow::Profile:
      gui.Label({centreX - 150, centreY - 260, 300, 150}, "Project: \nSkarnhold", styles.headerStyle);
      gui.Window(
          kProfileWindowId, {centreX - 150, centreY - 100, 300, 200}, [this](int id) { DrawProfileWindow(id); }, "");
      break;
    // Nothing is drawn here for Options; that window is a component of its own on the menu's
    // object (see MenuCompanion).
    case CurrentWindow::Options:
    case CurrentWindow::None: break;
  }
  if (gui.Button({5, 5, 150, 40}, "Credits")) e.GetDisplay().OpenURL(std::string(menu_text::kCreditsAddress));
}

// The shared errorText alone decides what is shown: empty means the attempt is still going on,
// anything else is the reason it stopped.
void ConnectMenu::DrawLoadingScreen(int centreX, int centreY, int width, int height) {
  engine::Engine& e = GetEngine();
  engine::Gui& gui = e.Get<engine::Gui>();
  GameSettings& settings = Settings();
  const engine::GuiStyle& style = settings.Styles().createRoomOptionsStyle;
  if (settings.errorText.empty()) {
    gui.Label({centreX - 150, centreY - 15, 300, 30}, menu_text::kConnecting, style);
  } else {
    // The GUI colour stays set until it is changed again, so it goes back to white before the
    // button below is drawn.
    gui.SetColor(kRed);
    gui.Label({centreX - 150, centreY - 15, 700, 30}, settings.errorText, style);
    gui.SetColor(engine::Color::White());
  }
  // Every error has a way back; so has the connecting screen once a map scene is up, where a
  // map that cannot be set up would otherwise hold it for good.
  const bool wayBack = !settings.errorText.empty() || e.ActiveSceneIndex() >= 1;
  // wayBack is tested first, so without it the button is not even drawn: in scene 0 with no error
  // the player just waits.
  if (wayBack && gui.Button({width - 265, height - 45, 250, 30}, "Main Menu")) BackToMainMenu();
}

// A click only changes currentWindow. OnGUI has already chosen its screen for this pass, so the
// new window appears with the next one.
void ConnectMenu::DrawMainWindow(int centreX, int centreY) {
  engine::Gui& gui = GetEngine().Get<engine::Gui>();
  gui.Label({centreX - 150, centreY - 260, 300, 150}, "Project: \nSkarnhold", Settings().Styles().headerStyle);
  if (gui.Button({centreX - 125, centreY - 60, 250, 50}, "Play Now")) {
    // Browsing starts on the room list, even if the window was last closed with the create-room
    // form open.
    createRoom = false;
    currentWindow = CurrentWindow::PlayNow;
    // Rooms fetched earlier are shown as they are; the player can ask for newer ones with Refresh.
    if (availableRooms.empty()) {
      // Running routines are stopped first, so that a new refresh does not run beside an earlier
      // one.
      StopAllRoutines();
      StartRefreshRooms();
    }
  }
  if (gui.Button({centreX - 125, centreY, 250, 50}, "Options")) currentWindow = CurrentWindow::Options;
  if (gui.Button({centreX - 125, centreY + 60, 250, 50}, "Profile")) {
    // The text field edits this copy, so closing the window without saving leaves playerName as it
    // was.
    tmpPlayerName = playerName;
    currentWindow = CurrentWindow::Profile;
  }
}

void ConnectMenu::SavePlayerName() {
  engine::KeyValueStore& store = GetEngine().Store();
  store.SetString(playerNamePrefsName, playerName);
  store.Save();
}

// Positions are relative to the window, which OnGUI makes 300 by 200. What is typed stays in
// tmpPlayerName until Save copies it over.
void ConnectMenu::DrawProfileWindow(int /*windowId*/) {
  engine::Gui& gui = GetEngine().Get<engine::Gui>();
  const GuiStyles& styles = Settings().Styles();
  gui.Label({15, 0, 300, 35}, "Player Profile");
  if (gui.Button({270, 5, 25, 25}, "", styles.closeButtonStyle)) {
    currentWindow = CurrentWindow::Main;
    // Closing drops the typed text, but if no name was ever stored the current playerName is
    // written, so a stored name exists from then on.
    if (!HasStoredName()) SavePlayerName();
  }
  gui.Label({15, 40, 300, 30}, "Player Name");
  gui.TextField({15, 70, 270, 25}, tmpPlayerName, kMaxPlayerNameLength);
  // Save is disabled for a blank name. The name is not trimmed: "  Bob" is stored with its two
  // leading spaces.
  gui.SetEnabled(HasNonSpace(tmpPlayerName));
  if (gui.Button({160, 160, 125, 25}, "Save")) {
    playerName = tmpPlayerName;
    SavePlayerName();
    currentWindow = CurrentWindow::Main;
  }
  // The enabled state carries over to later controls, so it is switched back on here.
  gui.SetEnabled(true);
}

// createRoom chooses between the form and the room list inside the same window; the close button
// is shared by both.
void ConnectMenu::DrawBrowseWindow(int /*windowId*/) {
  engine::Gui& gui = GetEngine().Get<engine::Gui>();
  const float w = browseWindowSize.x;
  const float h = browseWindowSize.y;
  if (gui.Button({w - 30, 5, 25, 25}, "", Settings().Styles().closeButtonStyle)) currentWindow = CurrentWindow::Main;
  if (createRoom) DrawCreateRoomForm(w, h);
  else DrawRoomList(w, h);
  // Drawn last so that it lies over the list. Half its width of 150 is taken off the middle to
  // centre it.
  if (refreshingRooms) gui.Box({w * 0.5f - 75, h * 0.5f - 30, 150, 30}, "Refreshing...");
}

// Indices are stored, not values, so reordering or shortening one of the lists changes what a
// stored choice means. The kill limit and the room name are not stored.
void ConnectMenu::StoreLobbyChoices() {
  engine::KeyValueStore& store = GetEngine().Store();
  store.SetInt(playerLimitPrefsName, selectedPlayerLimit);
  store.SetInt(gameModePrefsName, selectedGameMode);
  store.SetInt(selectedMapPrefsName, selectedMap);
  store.Save();
}

// Each choice is an index into its list and must already be in range on entry, because the shown
// text is looked up before the stepper runs.
void ConnectMenu::DrawCreateRoomForm(float w, float h) {
  engine::Gui& gui = GetEngine().Get<engine::Gui>();
  const engine::GuiStyle& value = Settings().Styles().createRoomOptionsStyle;
  // One "<  value  >" row that moves index within 0 and count - 1. The caller builds the text
  // before the call, so a click shows its new value in the next pass.
  auto stepper = [&](float x, float y, float valueX, float valueWidth, float valueHeight, float rightX, int& index,
                     int count, const std::string& text) {
    gui.SetEnabled(index > 0);
    if (gui.Button({x, y, 25, 25}, "<")) --index;
    gui.SetEnabled(true);
    gui.Label({valueX, y, valueWidth, valueHeight}, text, value);
    // With 4 entries, index 3 disables ">" since 3 < 3 is false. With an empty list and index 0
    // both arrows are disabled, as 0 < -1 is false too.
    gui.SetEnabled(index < count - 1);
    if (gui.Button({rightX, y, 25, 25}, ">")) ++index;
    gui.SetEnabled(true);
  };

  gui.Label({15, 0, 300, 35}, "Create Room");
  gui.Label({15, 40, 300, 30}, "Room Name");
  gui.TextField({15, 70, static_cast<int>(w * 0.75f), 25}, roomName, kMaxRoomNameLength);

  gui.Label({15, 100, 300, 30}, "Player Limit");
  stepper(15, 130, 45, 75, 25, 125, selectedPlayerLimit, static_cast<int>(playerLimits.size()),
          std::to_string(playerLimits[static_cast<std::size_t>(selectedPlayerLimit)]));

  gui.Label({15, 160, 300, 30}, "Game Mode");
  stepper(15, 190, 45, 75, 25, 125, selectedGameMode, static_cast<int>(gameModes.size()),
          gameModes[static_cast<std::size_t>(selectedGameMode)]);
  // Worked out after the stepper, so a click that changes the mode shows or hides the kill limit
  // in the same pass.
  const bool ffa = gameModes[static_cast<std::size_t>(selectedGameMode)] == props::kModeFFA;
  if (ffa) {
    gui.Label({185, 160, 300, 30}, "Kill Limit");
    stepper(185, 190, 210, 75, 25, 290, selectedKillLimit, static_cast<int>(killLimits.size()),
            std::to_string(killLimits[static_cast<std::size_t>(selectedKillLimit)]));
  }

  gui.Label({15, 220, 300, 30}, "Game Map");
  const bool haveMaps = !availableMaps.empty();
  // Null when there are no maps; each use below has to allow for that.
  const AvailableMaps* map = haveMaps ? &availableMaps[static_cast<std::size_t>(selectedMap)] : nullptr;
  stepper(15, 250, 45, 240, 30, 290, selectedMap, static_cast<int>(availableMaps.size()),
          map != nullptr ? map->mapName : std::string());
  // The default picture stands in both when there is no map and when the map has no preview of its
  // own.
  gui.DrawTexture({15, 285, 300, 150},
                  map != nullptr && !map->mapPreview.empty() ? map->mapPreview : defaultMapPreview);

  // Create has to stay disabled without maps, because its handler reads map->mapName and map is
  // null then.
  gui.SetEnabled(haveMaps);
  if (gui.Button({w - 90, h - 40, 75, 25}, "Create")) {
    // In modes other than FFA the selected kill limit is ignored and -1 is passed.
    const int killLimit = ffa ? killLimits[static_cast<std::size_t>(selectedKillLimit)] : -1;
    // The round duration is looked up with the game mode's index, so roundDurations needs one
    // entry for each game mode, in the same order.
    StartJoinCreateRoom(roomName, map->mapName, playerLimits[static_cast<std::size_t>(selectedPlayerLimit)],
                        gameModes[static_cast<std::size_t>(selectedGameMode)],
                        static_cast<float>(roundDurations[static_cast<std::size_t>(selectedGameMode)]), killLimit);
    // Choices reach the store only through Create; going back keeps them in memory but does not
    // write them.
    StoreLobbyChoices();
  }
  gui.SetEnabled(true);
  if (gui.Button({15, h - 40, 75, 25}, "Back")) createRoom = false;
}

// Hovering and selection are kept as row indices into availableRooms, so they mean something only
// for the list as it stands now.
void ConnectMenu::DrawRoomList(float w, float h) {
  engine::Gui& gui = GetEngine().Get<engine::Gui>();
  const GuiStyles& styles = Settings().Styles();
  gui.Label({15, 0, 450, 35}, "Browse Rooms - " + std::to_string(totalPlayers) + " players - " +
                                  std::to_string(totalRooms) + " rooms - " + selectedRegion);

  gui.SetEnabled(!refreshingRooms);
  if (gui.Button({w - 360, h - 40, 165, 25}, "Create New Room")) createRoom = true;
  if (gui.Button({w - 180, h - 40, 75, 25}, "Refresh")) {
    StopAllRoutines();
    StartRefreshRooms();
  }
  // The index is checked against the present list on every pass, since a refresh may have
  // shortened it. With 3 rooms only 0 to 2 enable Connect, which keeps the lookup below in range.
  gui.SetEnabled(!refreshingRooms && selectedRoom >= 0 && selectedRoom < static_cast<int>(availableRooms.size()));
  if (gui.Button({w - 90, h - 40, 75, 25}, "Connect")) {
    const net::RoomInfo& room = availableRooms[static_cast<std::size_t>(selectedRoom)];
    // Joining takes the same path as creating, but with the values the room itself announces; the
    // last two calls give defaults for a missing duration or kill limit.
    StartJoinCreateRoom(room.name, room.properties.GetString(props::kMapName), room.maxPlayers,
                        room.properties.GetString(props::kGameMode), room.properties.GetFloat(props::kRoundDuration, 0),
                        room.properties.GetInt(props::kKillLimit, props::kNoKillLimit));
  }
  gui.SetEnabled(true);

  const engine::GuiStyle& heads = styles.roomBrowserHeadersStyle;
  gui.Label({10, 39, 270, 21}, "Room name", heads);
  gui.Label({288, 39, 100, 21}, "Game mode", heads);
  gui.Label({396, 39, 100, 21}, "Players", heads);
  gui.Label({504, 39, 100, 21}, "Map", heads);
  gui.Label({612, 39, 100, 21}, "Ping", heads);

  // Outside the list's band the pointer is over the heads or the buttons; rows scrolled out of
  // view lie under it too, and must not be hovered or selected through them.
  const engine::Vec2 pointer = gui.PointerPosition();
  // The band is as high as the scroll view: with h = 400 it runs from 60 to 345, which is 285, and
  // the view below gets 400 - 115 = 285.
  const bool pointerOverList = pointer.y >= 60 && pointer.y <= h - 55;
  if (!pointerOverList) roomFieldCurrentlyHovering = -1;

  gui.Space(50);
  roomBrowserScroll = gui.BeginScrollView(roomBrowserScroll, true, true, {engine::layout::Height(h - 115)});
  // During a refresh the heads and an empty view remain, so no row of the old list can be
  // selected.
  if (!refreshingRooms) {
    if (availableRooms.empty()) {
      gui.Space(15);
      gui.BeginHorizontal();
      gui.Space(15);
      gui.Label(menu_text::kNoRooms, {engine::layout::Width(w - 50)});
      gui.EndHorizontal();
    } else {
      // Only the rows in view are drawn; the row height is measured from the first two.
      engine::GuiListClipper clipper(gui, static_cast<int>(availableRooms.size()));
      float rowsBottom = 0;
      while (clipper.Step()) {
        const int row = clipper.Index();
        const net::RoomInfo& room = availableRooms[static_cast<std::size_t>(row)];
        // The hovered row is found only after a row is drawn, so the highlight uses the result of
        // an earlier pass.
        gui.SetColor({1, 1, 1, roomFieldCurrentlyHovering == row ? 1.0f : kRowAlphaNotHovered});
        gui.SetContentColor(selectedRoom == row ? kYellow : engine::Color::White());
        gui.BeginHorizontal(gui.Style("box"));
        // Fixed widths keep the cells under their heads: 90 plus a gap of 18 is 108, the distance
        // between the heads at 288, 396, 504 and 612.
        const auto cell = [&](const std::string& text, float width) {
          gui.Label(text, {engine::layout::Width(width), engine::layout::Height(20)});
        };
        cell(room.name, 260);
        gui.Space(18);
        cell(room.properties.GetString(props::kGameMode), 90);
        gui.Space(18);
        cell(std::to_string(room.players) + " / " + std::to_string(room.maxPlayers), 90);
        gui.Space(18);
        cell(room.properties.GetString(props::kMapName), 90);
        gui.Space(18);
        // The same currentPing is shown in every row; it is not measured for each room.
        cell(std::to_string(currentPing), 90);
        gui.EndHorizontal();
        const engine::Rect rowRect = gui.GetLastRect();
        rowsBottom = rowRect.y + rowRect.height;
        // Rows are not tested in Layout events, the pass that works out positions. The pointer is
        // asked for again instead of reusing the value read outside the scroll view.
        if (pointerOverList && gui.EventType() != engine::GuiEventType::Layout &&
            rowRect.Contains(gui.PointerPosition())) {
          roomFieldCurrentlyHovering = row;
          // A press only selects the row; joining waits for the Connect button.
          if (gui.EventType() == engine::GuiEventType::PointerDown) selectedRoom = row;
        }
      }
      // Both colours were changed for each row and would otherwise tint whatever is drawn next.
      gui.SetColor(engine::Color::White());
      gui.SetContentColor(engine::Color::White());
      // Clears the highlight when the pointer is in the empty space under a short list: with the
      // last row ending at 75 and the pointer at 120, no row is hovered.
      if (gui.EventType() != engine::GuiEventType::Layout && gui.PointerPosition().y > rowsBottom)
        roomFieldCurrentlyHovering = -1;
    }
  }
  gui.EndScrollView();
}

}  // namespace game
