/*
 * Gives scripts eyes and hands on one running engine. Queries read the current GUI controls,
 * canvas draw list, room and soldiers; actions go in through the injected input, the GUI
 * automation or the game's input settings. Points cross this interface measured from the top-left,
 * so those for the input system are flipped on the way in and canvas points on the way out.
 * Lookups return false when they find nothing, and the caller must then ignore the output
 * arguments.
 */
#include "apps/skarnhold/engine_script_target.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/canvas/canvas_system.h"
#include "engine/core/engine.h"
#include "engine/gui/gui.h"
#include "engine/gui/gui_automation.h"
#include "engine/math/mathf.h"
#include "game/combat/damage_network.h"
#include "game/combat/player_weapons.h"
#include "game/player/fps_controller.h"
#include "game/player/look_rules.h"
#include "game/player/soldier_ownership.h"
#include "game/settings/game_settings.h"
#include "net/package/network_client.h"

namespace skarnhold {
namespace {

namespace automation = engine::gui_automation;

const std::vector<engine::GuiDrawCommand>& Controls(engine::Engine& e) {
  return automation::Controls(e.Get<engine::Gui>());
}

}  // namespace

// Game time rather than wall time, so script timing follows the engine's clock even when frames
// run faster than real time.
double EngineScriptTarget::Now() const { return engine_.GetTime().time; }

// Keeps the order of the control list, repeats included. Text fields count as well, with their
// contents as the label.
std::vector<std::string> EngineScriptTarget::ShownLabels() const {
  std::vector<std::string> out;
  for (const auto& c : Controls(engine_))
    if (!c.text.empty()) out.push_back(c.text);
  return out;
}

bool EngineScriptTarget::FindControl(std::string_view label, Control& control) const {
  const engine::GuiDrawCommand* found =
      automation::Find(engine_.Get<engine::Gui>(), label, automation::Match::ExactOrPrefix);
  if (found == nullptr) return false;
  const std::optional<engine::Vec2> centre = automation::VisibleCentre(*found);
  // A control that is found but scrolled out of view still returns true, with visible false and a
  // placeholder centre of (0, 0). Callers have to check visible before they click the point.
  control.centre = centre.value_or(engine::Vec2{0, 0});
  control.visible = centre.has_value();
  control.enabled = found->enabled;
  return true;
}

// A field scrolled out of view cannot be focused, as no finger can reach it.
bool EngineScriptTarget::FindTextField(int n, engine::Vec2& centre, std::string& text) const {
  // Fields are numbered from 1 in list order, and hidden ones count too, so scrolling does not
  // renumber those that stay in the list. The kind is tested first, so other controls do not
  // advance the count; an n of 0 or less finds nothing.
  int seen = 0;
  for (const auto& c : Controls(engine_))
    if (c.kind == engine::GuiControlKind::TextField && ++seen == n) {
      const std::optional<engine::Vec2> visible = automation::VisibleCentre(c);
      if (!visible) return false;
      centre = *visible;
      text = c.text;
      return true;
    }
  return false;
}

// Only y is flipped: on a screen 720 high, a script's y of 100 becomes 620. The height is read at
// each call, so a resized screen is followed.
engine::Vec2 EngineScriptTarget::ToInput(engine::Vec2 p) const {
  return {p.x, static_cast<float>(engine_.GetDisplay().Height()) - p.y};
}

// The same flip: both origins are a screen height apart.
engine::Vec2 EngineScriptTarget::ToTopLeft(engine::Vec2 p) const { return ToInput(p); }

// The pointer is moved in input coordinates, while the GUI click takes the script's point
// unflipped.
void EngineScriptTarget::Click(engine::Vec2 point) {
  engine_.GetInput().SetPointerPosition(ToInput(point));
  automation::ClickAt(engine_.Get<engine::Gui>(), point);
}

bool EngineScriptTarget::FindHudElement(std::string_view name, engine::Vec2& centre) const {
  const engine::CanvasDrawItem* found = nullptr;
  // The list is held in a local because found points into it. When several items share the name,
  // the last one wins.
  const std::vector<engine::CanvasDrawItem> items = engine_.Get<engine::CanvasSystem>().DrawList();
  for (const engine::CanvasDrawItem& item : items)
    if (item.name == name) found = &item;
  if (found == nullptr) return false;
  engine::Vec2 sum{0, 0};
  for (const engine::Vec2& corner : found->corners) sum += corner;
  // The mean of the four corners is the centre even for a rotated item. Dividing by 4 relies on
  // there being exactly four.
  centre = ToTopLeft(sum / 4.0f);
  return true;
}

void EngineScriptTarget::Type(std::string_view text) { engine_.GetInput().TypeText(text); }
void EngineScriptTarget::TapKey(engine::Key key) { engine_.GetInput().TapKey(key); }
void EngineScriptTarget::BeginTouch(int finger, engine::Vec2 p) { engine_.GetInput().BeginTouch(finger, ToInput(p)); }
void EngineScriptTarget::MoveTouch(int finger, engine::Vec2 p) { engine_.GetInput().MoveTouch(finger, ToInput(p)); }
void EngineScriptTarget::EndTouch(int finger) { engine_.GetInput().EndTouch(finger); }
int EngineScriptTarget::RoomPlayerCount() const {
  // There is no room while the client is outside one; that counts as 0 players.
  const net::RoomState* room = engine_.Get<net::NetworkClient>().CurrentRoom();
  return room != nullptr ? static_cast<int>(room->players.size()) : 0;
}

int EngineScriptTarget::ActiveSceneIndex() const { return engine_.ActiveSceneIndex(); }
std::string EngineScriptTarget::ActiveSceneName() const { return engine_.ActiveSceneName(); }

bool EngineScriptTarget::LocalSoldier(Soldier& soldier) const {
  const game::FPSController* controller = game::FindLocalSoldier(engine_);
  if (controller == nullptr) return false;
  const engine::Transform& t = controller->GetTransform();
  soldier.position = t.Position();
  const engine::Vec3 forward = t.Forward();
  // The angle runs from +z towards +x: forward (0, 0, 1) gives 0 degrees, (1, 0, 0) gives 90 and
  // (-1, 0, 0) gives -90. The eye and pitch set next are fallbacks, kept when no weapon camera is
  // found.
  soldier.heading = std::atan2(forward.x, forward.z) * engine::math::kRad2Deg;
  soldier.eye = soldier.position;
  soldier.pitch = 0;
  const auto* weapons = controller->Object().GetComponentInChildren<game::PlayerWeapons>(true);
  if (const engine::GameObject* camera = weapons != nullptr ? weapons->playerCamera.Get() : nullptr) {
    const engine::Vec3 view = camera->GetTransform().Forward();
    soldier.eye = camera->GetTransform().Position();
    // Rounding can push a unit vector's y slightly past 1, where asin would give NaN, hence the
    // clamp. Looking up is positive: a y of 0.5 is 30 degrees.
    soldier.pitch = std::asin(std::clamp(view.y, -1.0f, 1.0f)) * engine::math::kRad2Deg;
  }
  return true;
}

bool EngineScriptTarget::ShownSoldier(std::string_view player, engine::Vec3& feet) const {
  const net::RoomState* room = engine_.Get<net::NetworkClient>().CurrentRoom();
  if (room == nullptr) return false;
  for (const net::Player& p : room->players) {
    // A match that is local, killed or without a soldier does not end the search, so a later
    // player of the same name can still be found.
    if (p.name != player) continue;
    const game::DamageNetwork* soldier = game::SoldierOfActor(engine_, p.actor);
    if (soldier == nullptr || soldier->IsLocal() || soldier->IsKilled()) continue;
    feet = soldier->GetTransform().Position();
    return true;
  }
  return false;
}

void EngineScriptTarget::SetStick(engine::Vec2 stick) { game::Settings(engine_).input.SetMoveDirection(stick); }

// The look turns by its input times the sensitivity in effect, so the bot divides by it.
void EngineScriptTarget::SetTurn(float degreesPerFrame, float pitchDegreesPerFrame) {
  game::GameSettings& settings = game::Settings(engine_);
  // With a sensitivity in effect of 2, a turn of 3 degrees is sent as an input of 1.5. It depends
  // on the current field of view, so it is worked out anew at each call. As a divisor it must not
  // be zero.
  const float sensitivity = game::look::ZoomedSensitivity(game::look::UsableSensitivity(settings.mouseSensitivity),
                                                          settings.currentFOV, settings.defaultFOV);
  settings.input.SetLookDirection({degreesPerFrame / sensitivity, pitchDegreesPerFrame / sensitivity});
}

}  // namespace skarnhold
