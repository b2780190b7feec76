/*
 * Turns test steps such as pressing a label or typing text into input for one engine, and moves
 * all engines forward together in fixed frames. Lookups read the GUI's list of draw commands, and
 * the point found there is what gets clicked, so a control has to be drawn before it can be
 * pressed. Input methods of a peer run no frames themselves; the harness has to step the rig
 * afterwards for the input to take effect. The content is loaded once and the same object is
 * installed in each peer.
 */
#include "game/testing/match_harness.h"

#include <stdexcept>

#include "content/component_types.h"
#include "content/content_loader.h"
#include "content/install.h"
#include "engine/core/engine.h"
#include "engine/gui/gui.h"
#include "engine/gui/gui_automation.h"
#include "engine/store/key_value_store.h"
#include "game/match/service_config.h"
#include "game/settings/game_settings.h"
#include "net/package/network_client.h"
#include "net/testing/peer_rig.h"

namespace game::testing {
namespace {

// Only ranks several matches in Control; Press clicks whatever Control returns, of any kind.
bool Pressable(engine::GuiControlKind kind) {
  return kind == engine::GuiControlKind::Button || kind == engine::GuiControlKind::RepeatButton ||
         kind == engine::GuiControlKind::Toggle;
}

// "Room*" matches "Room 12" but not "Roo", whose shorter start compares unequal. A lone "*"
// matches any text, and an empty label only a control without text.
bool Matches(std::string_view label, std::string_view text) {
  if (!label.empty() && label.back() == '*')
    return text.substr(0, label.size() - 1) == label.substr(0, label.size() - 1);
  return text == label;
}

// A control from x 100 to 300 clipped at 150 gives 125; its plain middle, 200, would lie outside
// the view and miss it.
engine::Vec2 Centre(const engine::GuiDrawCommand& c) {
  // The visible part: the rectangle clipped by its window or view.
  const float x0 = std::max(c.rect.x, c.clip.x), y0 = std::max(c.rect.y, c.clip.y);
  const float x1 = std::min(c.rect.x + c.rect.width, c.clip.x + c.clip.width);
  const float y1 = std::min(c.rect.y + c.rect.height, c.clip.y + c.clip.height);
  // Nothing is visible, or the control has no area: the middle of its own rectangle is used.
  if (x1 <= x0 || y1 <= y0) return {c.rect.x + c.rect.width * 0.5f, c.rect.y + c.rect.height * 0.5f};
  return {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f};
}

}  // namespace

engine::Gui& Peer::Gui() { return engine_.Get<engine::Gui>(); }
net::NetworkClient& Peer::Net() { return engine_.Get<net::NetworkClient>(); }
GameSettings& Peer::Settings() { return game::Settings(engine_); }
engine::KeyValueStore& Peer::Store() { return engine_.Store(); }

// Control and TextField return pointers into this list, so use them before running further frames.
const std::vector<engine::GuiDrawCommand>& Peer::Controls() const {
  return engine::gui_automation::Controls(engine_.Get<engine::Gui>());
}

// With a label, a button and another label all reading "Buy", the button is returned; with two
// such buttons, the later one.
const engine::GuiDrawCommand* Peer::Control(std::string_view label) const {
  const engine::GuiDrawCommand* best = nullptr;
  for (const engine::GuiDrawCommand& c : Controls()) {
    if (!Matches(label, c.text)) continue;
    // Later ones are on top; a pressable control wins over a label with the same text.
    if (best == nullptr || Pressable(c.kind) || !Pressable(best->kind)) best = &c;
  }
  return best;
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

// The count rises only on text fields, as the kind is tested first. It starts at 1, so an n of 0
// or less finds nothing.
const engine::GuiDrawCommand* Peer::TextField(int n) const {
  int seen = 0;
  for (const engine::GuiDrawCommand& c : Controls())
    if (c.kind == engine::GuiControlKind::TextField && ++seen == n) return &c;
  return nullptr;
}

// Does not look at the enabled flag: a disabled control is clicked too and gives true. Ask
// CanPress first where that matters.
bool Peer::Press(std::string_view label) {
  const engine::GuiDrawCommand* c = Control(label);
  if (c == nullptr) return false;
  ClickAt(Centre(*c));
  return true;
}

// The input counts y from the bottom and the GUI from the top: on a 720-high screen, y 100 becomes
// 620 for the pointer, while the GUI click keeps 100.
void Peer::ClickAt(engine::Vec2 p) {
  // The pointer rests where it clicked, so hover follows the click.
  engine_.GetInput().SetPointerPosition({p.x, static_cast<float>(engine_.GetDisplay().Height()) - p.y});
  engine::gui_automation::ClickAt(Gui(), p);
}

void Peer::Drag(engine::Vec2 from, engine::Vec2 to) { engine::gui_automation::Drag(Gui(), from, to); }
void Peer::Type(std::string_view text) { engine_.GetInput().TypeText(text); }
void Peer::TapKey(engine::Key key) { engine_.GetInput().TapKey(key); }

// Takes top-left points like ClickAt and flips y the same way; MoveTouch must keep doing the same,
// or a drag would jump.
void Peer::BeginTouch(int finger, engine::Vec2 p) {
  engine_.GetInput().BeginTouch(finger, {p.x, static_cast<float>(engine_.GetDisplay().Height()) - p.y});
}
void Peer::MoveTouch(int finger, engine::Vec2 p) {
  engine_.GetInput().MoveTouch(finger, {p.x, static_cast<float>(engine_.GetDisplay().Height()) - p.y});
}
void Peer::EndTouch(int finger) { engine_.GetInput().EndTouch(finger); }

int Peer::SceneIndex() const { return engine_.ActiveSceneIndex(); }
const std::string& Peer::SceneName() const { return engine_.ActiveSceneName(); }

const net::Table* Peer::RoomProperties() {
  const net::RoomState* room = Net().CurrentRoom();
  return room != nullptr ? &room->properties : nullptr;
}

const net::Player* Peer::LocalPlayer() { return Net().LocalPlayer(); }

bool Peer::Logged(std::string_view text) const { return engine_.GetLog().Contains(text); }

std::vector<std::string> Peer::LogLines() const {
  std::vector<std::string> out;
  for (const auto& line : engine_.GetLog().Lines()) out.push_back(line.text);
  return out;
}

// The component types are registered before loading because the loader is handed them. A load
// failure throws before the rig exists.
MatchHarness::MatchHarness(std::uint64_t seed) {
  engine::ComponentTypes types;
  content::RegisterComponentTypes(types);
  std::string error;
  content_ = content::LoadContent(content::DefaultContentDirectory(), &types, &error);
  if (!content_) throw std::runtime_error("the game's content does not load: " + error);
  rig_ = std::make_unique<net::testing::PeerRig>(seed);
}

// Defined here, where PeerRig is a complete type, as its unique_ptr needs for deletion.
MatchHarness::~MatchHarness() = default;

// The set-up order matters: beforeStart runs after the content and relay address are set, so it
// can override them, and before the scene load is asked for. Peers are held by pointer, so a
// returned reference outlives growth of the vector.
Peer& MatchHarness::AddPeer(const PeerOptions& options) {
  engine::Engine& e = rig_->AddPeer([&](engine::Engine& engine) {
    engine.GetDisplay().SetScreenSize(options.screenWidth, options.screenHeight);
    content::Install(engine, content_);
    const net::ClientSettings relay = rig_->Settings();
    ServiceConfig& service = engine.Get<ServiceConfig>();
    service.host = relay.host;
    service.port = options.relayPort >= 0 ? static_cast<std::uint16_t>(options.relayPort) : relay.port;
    if (options.beforeStart) options.beforeStart(engine);
    engine.LoadScene(0);
  });
  peers_.push_back(std::make_unique<Peer>(e));
  return *peers_.back();
}

void MatchHarness::Frames(int count) {
  for (int i = 0; i < count; ++i) rig_->Step(kFrameSeconds);
}

// Stopping half a frame early rounds to whole frames: 0.05 seconds aims at about 0.042 and runs 3
// frames, where rounding errors in the clock could otherwise add a fourth.
void MatchHarness::Advance(double seconds) {
  const double end = Now() + seconds - kFrameSeconds * 0.5;
  while (Now() < end) rig_->Step(kFrameSeconds);
}

// The condition is tested before the first frame and again after the last, so one that already
// holds costs no frame.
bool MatchHarness::RunUntil(const std::function<bool()>& done, double maxSeconds) {
  const double end = Now() + maxSeconds;
  while (!done()) {
    if (Now() >= end) return false;
    rig_->Step(kFrameSeconds);
  }
  return true;
}

bool MatchHarness::EnterText(Peer& peer, int field, std::string_view text) {
  const engine::GuiDrawCommand* f = peer.TextField(field);
  if (f == nullptr) return false;
  // Read before any frame runs, while the draw command is current. It counts bytes, so it is never
  // fewer than the characters to erase.
  const std::size_t erase = f->text.size();
  peer.ClickAt(Centre(*f));
  // Lets the field take the keyboard before the first key arrives.
  Frames(1);
  // One backspace per frame: a key is down for one frame only. The caret sits where the click
  // put it, so the end key goes first.
  peer.TapKey(engine::Key::End);
  Frames(1);
  for (std::size_t i = 0; i < erase; ++i) {
    peer.TapKey(engine::Key::Backspace);
    Frames(1);
  }
  peer.Type(text);
  Frames(1);
  return true;
}

// CanPress comes first because Press alone would click a disabled control and report success.
bool MatchHarness::PressAndRun(Peer& peer, std::string_view label, int frames) {
  if (!peer.CanPress(label) || !peer.Press(label)) return false;
  Frames(frames);
  return true;
}

bool MatchHarness::RunUntilShown(Peer& peer, std::string_view label, double maxSeconds) {
  return RunUntil([&] { return peer.Shows(label); }, maxSeconds);
}

double MatchHarness::Now() const { return rig_->Now(); }

}  // namespace game::testing
