/*
 * Turns a test's player-like actions into engine input and GUI clicks, and reads back what the
 * peer shows and knows. Controls are looked up in the GUI's list from the last frame, so input
 * given now shows there only after the harness has stepped. Points are measured from the top-left
 * as the GUI has them; pointer and touch input counts y from the bottom, so y is flipped on the
 * way in. Nothing is cached here: reads go to the engine.
 */
#include "testing/match/peer.h"

#include <optional>

#include "engine/core/engine.h"
#include "engine/gui/gui.h"
#include "engine/gui/gui_automation.h"
#include "engine/store/key_value_store.h"
#include "game/settings/game_settings.h"
#include "net/package/network_client.h"
#include "net/package/network_identity.h"

namespace game::testing {
namespace {
namespace automation = engine::gui_automation;
}  // namespace

engine::Gui& Peer::Gui() { return engine_.Get<engine::Gui>(); }
net::NetworkClient& Peer::Net() { return engine_.Get<net::NetworkClient>(); }
GameSettings& Peer::Settings() { return game::Settings(engine_); }
engine::KeyValueStore& Peer::Store() { return engine_.Store(); }

const std::vector<engine::GuiDrawCommand>& Peer::Controls() const {
  return automation::Controls(engine_.Get<engine::Gui>());
}

const engine::GuiDrawCommand* Peer::Control(std::string_view label) const {
  return automation::Find(engine_.Get<engine::Gui>(), label, automation::Match::ExactOrPrefix);
}

bool Peer::CanPress(std::string_view label) const {
  const engine::GuiDrawCommand* c = Control(label);
  return c != nullptr && c->enabled;
}

std::vector<std::string> Peer::Texts() const {
  std::vector<std::string> out;
  for (const engine::GuiDrawCommand& c : Controls())
    if (!c.text.empty()) out.push_back(c.text);
  return out;
}

const engine::GuiDrawCommand* Peer::TextField(int n) const {
  // Counts text fields only, since && skips ++seen for other kinds. The first one makes seen 1, so
  // an n of 0 or below finds nothing.
  int seen = 0;
  for (const engine::GuiDrawCommand& c : Controls())
    if (c.kind == engine::GuiControlKind::TextField && ++seen == n) return &c;
  return nullptr;
}

bool Peer::Press(std::string_view label) {
  const engine::GuiDrawCommand* c = Control(label);
  // Tests that the control is there, not that it is enabled; callers who care ask CanPress first.
  return c != nullptr && Click(*c);
}

bool Peer::Click(const engine::GuiDrawCommand& control) {
  const std::optional<engine::Vec2> centre = automation::VisibleCentre(control);
  if (centre) ClickAt(*centre);
  return centre.has_value();
}

void Peer::ClickAt(engine::Vec2 p) {
  // The pointer rests where it clicked, so hover follows the click.
  engine_.GetInput().SetPointerPosition({p.x, static_cast<float>(engine_.GetDisplay().Height()) - p.y});
  // The GUI takes the point as it is, from the top-left, unlike the flipped pointer position
  // above.
  automation::ClickAt(Gui(), p);
}

void Peer::Drag(engine::Vec2 from, engine::Vec2 to) { automation::Drag(Gui(), from, to); }
void Peer::Type(std::string_view text) { engine_.GetInput().TypeText(text); }
void Peer::TapKey(engine::Key key) { engine_.GetInput().TapKey(key); }

void Peer::BeginTouch(int finger, engine::Vec2 p) {
  // On a display 720 high, a point 100 below the top becomes y = 620 from the bottom.
  engine_.GetInput().BeginTouch(finger, {p.x, static_cast<float>(engine_.GetDisplay().Height()) - p.y});
}
void Peer::MoveTouch(int finger, engine::Vec2 p) {
  engine_.GetInput().MoveTouch(finger, {p.x, static_cast<float>(engine_.GetDisplay().Height()) - p.y});
}
void Peer::EndTouch(int finger) { engine_.GetInput().EndTouch(finger); }

int Peer::SceneIndex() const { return engine_.ActiveSceneIndex(); }
const std::string& Peer::SceneName() const { return engine_.ActiveSceneName(); }

const net::Table* Peer::RoomProperties() {
  // The result points into the client's current room, so fetch it again after frames have run
  // instead of keeping it.
  const net::RoomState* room = Net().CurrentRoom();
  return room != nullptr ? &room->properties : nullptr;
}

const net::Player* Peer::LocalPlayer() { return Net().LocalPlayer(); }

bool Peer::Logged(std::string_view text) const { return engine_.GetLog().Contains(text); }

int Peer::RoomInt(std::string_view key, int fallback) {
  const net::Table* props = RoomProperties();
  // The same fallback stands for no room and for a missing key; RoomProperties tells the two
  // apart.
  return props != nullptr ? props->GetInt(key, fallback) : fallback;
}

int Peer::PlayerInt(std::int32_t actor, std::string_view key, int fallback) {
  const net::Player* p = Net().FindPlayer(actor);
  return p != nullptr ? p->properties.GetInt(key, fallback) : fallback;
}

int Peer::Soldiers() const {
  int n = 0;
  // Only objects with a NetworkIdentity are looked at, and the template name must match exactly.
  for (const auto* id : engine_.FindObjectsOfType<net::NetworkIdentity>())
    if (id->TemplateName() == "Soldier") ++n;
  return n;
}

std::vector<std::string> Peer::LogLines() const {
  std::vector<std::string> out;
  for (const auto& line : engine_.GetLog().Lines()) out.push_back(line.text);
  return out;
}

}  // namespace game::testing
