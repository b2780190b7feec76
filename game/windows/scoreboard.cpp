/*
 * Draws the scoreboard window and turns its buttons into requests to the round controller and the
 * network client. OnGUI opens the window only inside a room and with a controller set; the window
 * body then reads the round, the local life and the player lists afresh on each pass, keeping only
 * the scroll position between passes. DisplayTeamPlayers draws one column of rows from the
 * players' properties. Colour and enabled state belong to the shared Gui and persist between
 * calls, so blocks set what they need before drawing.
 */
#include "game/windows/scoreboard.h"

#include "engine/core/engine.h"
#include "engine/gui/gui.h"
#include "game/match/room_controller.h"
#include "game/settings/game_settings.h"
#include "game/settings/gui_styles.h"
#include "game/settings/properties.h"
#include "game/settings/property_readers.h"
#include "game/windows/team_buttons.h"
#include "net/package/network_client.h"

namespace game {
namespace {

void ShadowedLabel(engine::Gui& gui, const GameSettings& settings, const engine::GuiRect& rect, const std::string& text,
                   engine::Color color) {
  // The shadow goes first, one pixel right and down, so that the coloured text lands on top of it.
  // The text colour is still set on return, which is why callers go back to white.
  gui.SetColor(settings.textShadowColor);
  gui.Label({rect.x + 1, rect.y + 1, rect.width, rect.height}, text);
  gui.SetColor(color);
  gui.Label(rect, text);
}

}  // namespace

// Hidden until something enables it.
void Scoreboard::Awake() { SetEnabled(false); }

void Scoreboard::SetRoomController(RoomController& controller) { roundController = &controller; }

void Scoreboard::OnGUI() {
  engine::Engine& engine = GetEngine();
  engine::Gui& gui = engine.Get<engine::Gui>();
  gui.SetSkin(Settings(engine).Styles().guiSkin);
  if (!engine.Get<net::NetworkClient>().InRoom() || !roundController) return;
  const int w = engine.GetDisplay().Width(), h = engine.GetDisplay().Height();
  gui.Window(
      kWindowId, {w / 2 - 425, h / 2 - 250, 850, 500}, [this](int id) { ScoreboardWindow(id); }, "");
}

void Scoreboard::ScoreboardWindow(int /*windowId*/) {
  engine::Engine& engine = GetEngine();
  engine::Gui& gui = engine.Get<engine::Gui>();
  net::NetworkClient& client = engine.Get<net::NetworkClient>();
  const GameSettings& settings = Settings(engine);
  RoomController* controller = roundController.Get();
  const net::RoomState* room = client.CurrentRoom();
  // The pointers are fetched anew inside the window callback, so they are tested here as well as
  // in OnGUI.
  if (controller == nullptr || room == nullptr) return;
  const RoundState& round = controller->Round();
  const LocalLife& life = controller->Life();
  const PlayerLists& lists = controller->PlayerList();
  const std::string& mode = round.currentGameMode;
  const bool tdm = mode == props::kModeTDM;

  gui.Label({15, 0, 750, 35}, room->name + " - " + std::to_string(room->players.size()) + "/" +
                                  std::to_string(room->maxPlayers) + " - " + mode);
  if (gui.Button({820, 5, 25, 25}, "", settings.Styles().closeButtonStyle))
    controller->Windows().Close(RoomWindow::Scoreboard);

  // The button rules need the mode, the player's present team, both team sizes and whether a
  // respawn countdown is running; kNoCountdown is the value that means none is.
  const TeamButtons buttons = TeamButtonStates(mode, life.ourTeam(), static_cast<int>(lists.teamAPlayers.size()),
                                               static_cast<int>(lists.teamBPlayers.size()),
                                               life.currentRespawnTime() != LocalLife::kNoCountdown);
  if (tdm) {
    gui.SetEnabled(buttons.teamA);
    if (gui.Button({15, 50, 150, 30}, settings.teamAName)) controller->PrepareRespawn(props::team::kA, true);
    gui.SetEnabled(buttons.teamB);
    if (gui.Button({175, 50, 150, 30}, settings.teamBName)) controller->PrepareRespawn(props::team::kB, true);
  } else if (mode == props::kModeFFA) {
    gui.SetEnabled(buttons.joinGame);
    // FFA has no sides: joining means team A, and the list drawn further down for this mode is
    // team A's as well.
    if (gui.Button({15, 50, 310, 30}, "Join Game")) controller->PrepareRespawn(props::team::kA, true);
  }
  gui.SetEnabled(buttons.spectator);
  if (gui.Button({335, 50, 150, 30}, "Spectator")) controller->PrepareRespawn(props::team::kNone, true);

  // Ends the greying of the buttons above, so "Options" and "Leave Room" can be pressed whatever
  // the team rules say.
  gui.SetEnabled(true);
  if (gui.Button({495, 50, 150, 30}, "Options")) controller->Windows().Open(RoomWindow::Options);
  if (gui.Button({655, 50, 150, 30}, "Leave Room")) {
    // The flag goes up before the request, so code that runs during the call already sees that the
    // room is being left.
    controller->Windows().SetLeavingRoom(true);
    if (!client.LeaveRoom()) GetEngine().GetLog().Warning("The room could not be left: " + client.Core().LastError());
  }

  if (tdm) {
    // Team A's heading starts at 15 and team B's at 420, roughly above the two 400 wide columns
    // drawn below.
    ShadowedLabel(gui, settings, {15, 80, 300, 35}, settings.teamAName + " Score: " + std::to_string(round.teamAScore),
                  settings.teamAColor);
    gui.SetColor(engine::Color::White());
    gui.Label({260, 80, 300, 35}, "Kills");
    gui.Label({335, 80, 300, 35}, "Deaths");
    ShadowedLabel(gui, settings, {420, 80, 300, 35}, settings.teamBName + " Score: " + std::to_string(round.teamBScore),
                  settings.teamBColor);
    gui.SetColor(engine::Color::White());
    gui.Label({665, 80, 300, 35}, "Kills");
    gui.Label({740, 80, 300, 35}, "Deaths");
  } else if (mode == props::kModeFFA) {
    const std::string header = "Player who first reach " + std::to_string(round.currentKillLimit) + " kills wins";
    // The same offset shadow as in ShadowedLabel, but in fixed black instead of the shadow colour
    // from the settings.
    gui.SetColor(engine::Color::Black());
    gui.Label({16, 81, 300, 35}, header);
    gui.SetColor(settings.teamAColor);
    gui.Label({15, 80, 300, 35}, header);
    gui.SetColor(engine::Color::White());
    gui.Label({665, 80, 300, 35}, "Kills");
    gui.Label({740, 80, 300, 35}, "Deaths");
  }

  gui.SetColor(engine::Color::White());
  // The headings and buttons above are placed by fixed rectangles, so the automatic layout has to
  // be moved down past them before the list begins.
  gui.Space(100);
  // The returned position is stored and passed in again on the next pass; without that the list
  // would not stay scrolled.
  scoreBoardScroll = gui.BeginScrollView(scoreBoardScroll, true, true, {engine::layout::Height(325)});
  gui.BeginHorizontal();
  if (tdm) {
    DisplayTeamPlayers(lists.teamAPlayers, 400);
    DisplayTeamPlayers(lists.teamBPlayers, 400);
  } else {
    // A single list takes the width of both columns and 8 more: 2 x 400 + 8 = 808.
    DisplayTeamPlayers(lists.teamAPlayers, 808);
  }
  gui.EndHorizontal();
  gui.EndScrollView();
  gui.Space(15);
  gui.SetColor(engine::Color::White());
  gui.Label(lists.spectatorNames);
}

void Scoreboard::DisplayTeamPlayers(const std::vector<net::Player>& teamTmp, float fieldWidth) {
  engine::Engine& engine = GetEngine();
  engine::Gui& gui = engine.Get<engine::Gui>();
  const GameSettings& settings = Settings(engine);
  const std::int32_t local = engine.Get<net::NetworkClient>().LocalActor();
  // The box style comes from the current skin, which OnGUI sets before the window is drawn.
  const engine::GuiStyle& box = gui.Skin().box;

  gui.BeginVertical();
  if (teamTmp.empty()) {
    // An empty team still gets a faint box of full width, which keeps the other team's column in
    // its place.
    gui.SetColor({1, 1, 1, 0.5f});
    gui.BeginVertical(box, {engine::layout::Width(fieldWidth)});
    gui.Label("Empty");
    gui.Space(5);
    gui.Label("...");
    gui.EndVertical();
  } else {
    for (const net::Player& player : teamTmp) {
      // The tint of the box marks the local player's own row: white for it, the configured colour
      // for the rest.
      gui.SetColor(player.actor == local ? engine::Color::White() : settings.otherPlayerGUIBoxColor);
      gui.BeginVertical(box, {engine::layout::Width(fieldWidth)});
      gui.BeginHorizontal();
      const net::Value* hp = player.properties.Find(props::kPlayerHP);
      const std::int32_t* hpValue = hp != nullptr ? hp->As<std::int32_t>() : nullptr;
      // The mark means not alive. Health that is absent, of another type, or 0 and below gets it;
      // a value of 35 does not.
      if (hpValue == nullptr || *hpValue <= 0) {
        gui.SetColor(settings.customRedColor);
        gui.Label("*", {engine::layout::ExpandWidth(false)});
        gui.Space(5);
      }
      // Every team value other than A takes team B's colour, with no separate case for a player
      // without a team.
      gui.SetColor(props::ReadTeam(player.properties) == props::team::kA ? settings.teamAColor : settings.teamBColor);
      gui.Label(player.name);
      gui.EndHorizontal();
      gui.Space(5);
      gui.SetColor(engine::Color::White());
      gui.BeginHorizontal();
      gui.Label("Ping: " + std::to_string(props::ReadCounter(player.properties, props::kPing)),
                {engine::layout::Width(125)});
      // The flexible gap pushes the two counters to the right edge. Each is 75 wide, matching the
      // headings, which also stand 75 apart: 665 and 740.
      gui.FlexibleSpace();
      gui.Label(std::to_string(props::ReadCounter(player.properties, props::kKills)), {engine::layout::Width(75)});
      gui.Label(std::to_string(props::ReadCounter(player.properties, props::kDeaths)), {engine::layout::Width(75)});
      gui.EndHorizontal();
      gui.EndVertical();
    }
  }
  // Closes the group opened before the branch; each Begin call needs its End on both paths or the
  // layout after it is upset.
  gui.EndVertical();
}

}  // namespace game
