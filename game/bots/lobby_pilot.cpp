/*
 * Drives the connect menu from the controls it last drew. Step picks the window by the labels
 * shown, testing profile, start and room creation before the room list, and does one thing for it.
 * What must span several calls is kept in members: nameStep_ for typing then saving, createStep_
 * for the stages of CreateRoom, connectNext_ for selecting then connecting, listSince_ for the
 * wait on the list. The current choices are read back from ConnectMenu on each call, so every
 * press must have taken effect before the next call.
 */
#include "game/bots/lobby_pilot.h"

#include <cmath>
#include <optional>

#include "engine/core/engine.h"
#include "engine/gui/gui.h"
#include "engine/gui/gui_automation.h"
#include "engine/gui/gui_types.h"
#include "game/match/connect_menu.h"
#include "game/settings/properties.h"

namespace game::bots {
namespace {

namespace automation = engine::gui_automation;

constexpr int kEnoughBackspaces = 64;

const engine::GuiDrawCommand* FirstTextField(const engine::Gui& gui) {
  for (const engine::GuiDrawCommand& c : automation::Controls(gui))
    if (c.kind == engine::GuiControlKind::TextField) return &c;
  return nullptr;
}

// Focuses the first text field and replaces its text, in one frame's input.
bool ReplaceFirstField(engine::Engine& engine, const std::string& text) {
  engine::Gui& gui = engine.Get<engine::Gui>();
  const engine::GuiDrawCommand* field = FirstTextField(gui);
  if (field == nullptr) return false;
  const std::optional<engine::Vec2> centre = automation::VisibleCentre(*field);
  if (!centre) return false;
  automation::ClickAt(gui, *centre);
  // Presses 64 more than the length drawn, so that the field is also emptied if it holds somewhat
  // more than the last frame showed.
  for (std::size_t i = 0; i < field->text.size() + kEnoughBackspaces; ++i)
    automation::PressKey(gui, engine::Key::Backspace);
  automation::TypeText(gui, text);
  return true;
}

}  // namespace

// Returns false, leaving last_ as it was, when the label isn't drawn or is disabled; callers use
// that to stay on their step or try something else.
bool LobbyPilot::Press(engine::Engine& engine, const std::string& label) {
  engine::Gui& gui = engine.Get<engine::Gui>();
  const engine::GuiDrawCommand* c = automation::Find(gui, label);
  if (c == nullptr || !c->enabled) return false;
  if (!automation::PressButton(gui, label)) return false;
  last_ = "press \"" + label + "\"";
  return true;
}

// The stepper button ("<" or ">") on the row of the value shown, if it can be pressed.
bool LobbyPilot::StepperTowards(engine::Engine& engine, const std::string& valueShown, bool up) {
  engine::Gui& gui = engine.Get<engine::Gui>();
  const auto& controls = automation::Controls(gui);
  const engine::GuiDrawCommand* value = nullptr;
  for (const engine::GuiDrawCommand& c : controls)
    if (c.kind == engine::GuiControlKind::Label && c.text == valueShown) value = &c;
  if (value == nullptr) return false;
  for (const engine::GuiDrawCommand& c : controls) {
    // Several rows may have the same arrows, so the button must be level with the value to within
    // 1 unit. It must also lie on the matching side and near it: for a value at x 100 that is 50
    // wide, ">" counts from just past 100 up to 190.
    if (c.text != (up ? ">" : "<") || !c.enabled || std::abs(c.rect.y - value->rect.y) > 1) continue;
    const bool rightOf = c.rect.x > value->rect.x;
    if (rightOf != up || std::abs(c.rect.x - value->rect.x) > value->rect.width + 40) continue;
    const std::optional<engine::Vec2> centre = automation::VisibleCentre(c);
    if (!centre) continue;
    automation::ClickAt(gui, *centre);
    last_ = std::string("step ") + (up ? "up" : "down") + " from \"" + valueShown + "\"";
    return true;
  }
  return false;
}

// Each call clicks once or moves createStep_ on. A stage ends when its value fits or
// StepperTowards finds nothing to press, so an option that can't be reached doesn't hold up the
// creation.
void LobbyPilot::CreateRoom(engine::Engine& engine, const std::string& name) {
  auto* menu = engine.FindObjectOfType<ConnectMenu>();
  if (menu == nullptr) return;
  switch (createStep_) {
    case 0:
      if (ReplaceFirstField(engine, name)) {
        last_ = "type \"" + name + "\"";
        createStep_ = 1;
      }
      return;
    case 1: {  // the largest player limit
      const int limit = menu->playerLimits.at(static_cast<std::size_t>(menu->selectedPlayerLimit));
      if (!StepperTowards(engine, std::to_string(limit), true)) createStep_ = 2;
      return;
    }
    case 2: {  // the game mode
      const std::string& mode = menu->gameModes.at(static_cast<std::size_t>(menu->selectedGameMode));
      if (mode == plan_.mode || !StepperTowards(engine, mode, true)) createStep_ = 3;
      return;
    }
    case 3: {  // the kill limit of an FFA room: the nearest offered
      if (plan_.mode != props::kModeFFA || plan_.killLimit <= 0) {
        createStep_ = 4;
        return;
      }
      const auto& limits = menu->killLimits;
      const int now = limits.at(static_cast<std::size_t>(menu->selectedKillLimit));
      const bool up = now < plan_.killLimit;
      const int step = up ? 1 : -1;
      // Stepping down from index 0 wraps to the largest size_t, which the bounds test below
      // rejects.
      const std::size_t next = static_cast<std::size_t>(menu->selectedKillLimit) + static_cast<std::size_t>(step);
      // Moves only while the neighbour is strictly nearer. With 20, 30 and 50 offered and 45 asked
      // for, 30 gives way to 50 (5 off instead of 15), and from 50 the step back to 30 is refused.
      // A tie stays put.
      const bool better =
          next < limits.size() && std::abs(limits[next] - plan_.killLimit) < std::abs(now - plan_.killLimit);
      if (!better || !StepperTowards(engine, std::to_string(now), up)) createStep_ = 4;
      return;
    }
    default:
      // The step goes back to 0 only once "Create" was pressed; until then each call tries again.
      if (Press(engine, "Create")) createStep_ = 0;
  }
}

void LobbyPilot::Step(engine::Engine& engine, double now) {
  const engine::Gui& gui = engine.Get<engine::Gui>();
  const auto shows = [&](std::string_view label) { return automation::Find(gui, label) != nullptr; };

  if (shows("Player Profile") && shows("Save")) {
    // Typing and saving take separate calls; with no name given, the profile is saved as it
    // stands.
    if (plan_.playerName.empty() || nameStep_ == 1) {
      if (Press(engine, "Save")) named_ = true, nameStep_ = 0;
    } else if (ReplaceFirstField(engine, plan_.playerName)) {
      last_ = "type \"" + plan_.playerName + "\"";
      nameStep_ = 1;
    }
    return;
  }
  if (shows("Play Now")) {
    Press(engine, "Play Now");
    return;
  }
  if (shows("Create Room") && shows("Create")) {
    CreateRoom(engine, plan_.roomName.empty() ? plan_.createName : plan_.roomName);
    return;
  }
  auto* menu = engine.FindObjectOfType<ConnectMenu>();
  if (menu == nullptr || !shows("Create New Room") || menu->refreshingRooms) return;
  if (listSince_ < 0) listSince_ = now;
  // The flag is cleared before the press, so if "Connect" can't be pressed the room is selected
  // anew below.
  if (connectNext_) {
    connectNext_ = false;
    if (Press(engine, "Connect")) return;
  }
  for (const net::RoomInfo& room : menu->availableRooms) {
    const bool wanted = plan_.roomName.empty() ? room.players < room.maxPlayers : room.name == plan_.roomName;
    // A named room that is full is passed over too, and a room whose row can't be pressed leaves
    // the turn to the next match.
    if (wanted && room.players < room.maxPlayers && Press(engine, room.name)) {
      connectNext_ = true;
      return;
    }
  }
  if (now - listSince_ < plan_.listWaitSeconds) return;
  listSince_ = -1;
  // Without a room name, listed rooms that are all full lead to a refresh, not to a new room.
  // Resetting listSince_ makes the next look at the list wait its full time again.
  if (plan_.createWhenNone && (!plan_.roomName.empty() || menu->availableRooms.empty())) {
    createStep_ = 0;
    Press(engine, "Create New Room");
  } else {
    Press(engine, "Refresh");
  }
}

}  // namespace game::bots
