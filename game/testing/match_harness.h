#pragma once
// A whole match in one process: one relay and several peers (engine instances running the
// game's content and settings) on the in-process network, stepped together on a virtual clock.
// Tests drive each peer as a player would: press a GUI control by its label, click, type,
// touch and drag, press keys; and read properties, scenes, controls and log lines.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/game_content.h"
#include "engine/core/input.h"
#include "engine/gui/gui_types.h"
#include "engine/math/types.h"
#include "net/protocol/value.h"

namespace engine {
class Engine;
class Gui;
class KeyValueStore;
}  // namespace engine

namespace net {
class NetworkClient;
struct Player;
namespace testing {
class PeerRig;
}
}  // namespace net

namespace game {
class GameSettings;
}

namespace game::testing {

struct PeerOptions {
  int screenWidth = 1280;
  int screenHeight = 720;
  // Runs before the menu scene loads: fill the store, change settings.
  std::function<void(engine::Engine&)> beforeStart;
  // Connect to this port instead of the relay's (a port where no relay listens: a relay that
  // is down).
  int relayPort = -1;
};

class Peer {
 public:
  explicit Peer(engine::Engine& engine) : engine_(engine) {}

  engine::Engine& Engine() { return engine_; }
  engine::Gui& Gui();
  net::NetworkClient& Net();
  GameSettings& Settings();
  engine::KeyValueStore& Store();

  // --- the GUI of the last frame ---
  const std::vector<engine::GuiDrawCommand>& Controls() const;
  // The topmost control showing `label` (a label ending in '*' matches by prefix), pressable
  // controls first; nullptr when none is drawn.
  const engine::GuiDrawCommand* Control(std::string_view label) const;
  bool Shows(std::string_view label) const { return Control(label) != nullptr; }
  // Drawn and enabled.
  bool CanPress(std::string_view label) const;
  // Every text of the last frame's controls, in drawing order.
  std::vector<std::string> Texts() const;
  // The n-th text field (from 1), in drawing order; nullptr when there are fewer.
  const engine::GuiDrawCommand* TextField(int n) const;

  // --- input, in effect in the next frame ---
  // Clicks the centre of the control; false (and nothing done) when it is not drawn.
  bool Press(std::string_view label);
  void ClickAt(engine::Vec2 topLeftPoint);
  void Drag(engine::Vec2 from, engine::Vec2 to);
  // Characters typed into the control that has the keyboard.
  void Type(std::string_view text);
  void TapKey(engine::Key key);
  void BeginTouch(int finger, engine::Vec2 topLeftPoint);
  void MoveTouch(int finger, engine::Vec2 topLeftPoint);
  void EndTouch(int finger);

  // --- state ---
  int SceneIndex() const;
  const std::string& SceneName() const;
  // The room's properties, or nullptr outside a room.
  const net::Table* RoomProperties();
  const net::Player* LocalPlayer();
  bool Logged(std::string_view text) const;
  std::vector<std::string> LogLines() const;

  // The first component of type T in the scene.
  template <class T>
  T* Find() const;

 private:
  engine::Engine& engine_;
};

class MatchHarness {
 public:
  static constexpr double kFrameSeconds = 1.0 / 60.0;

  // Loads the game's content (once per harness) and starts the relay.
  explicit MatchHarness(std::uint64_t seed = 1);
  ~MatchHarness();
  MatchHarness(const MatchHarness&) = delete;
  MatchHarness& operator=(const MatchHarness&) = delete;

  // A new peer; its menu scene loads in the next frame.
  Peer& AddPeer(const PeerOptions& options = {});
  Peer& operator[](std::size_t i) { return *peers_.at(i); }
  std::size_t PeerCount() const { return peers_.size(); }

  // Frames of kFrameSeconds for every peer and the relay.
  void Frames(int count);
  void Advance(double seconds);
  // Runs frames until `done` holds; false when `maxSeconds` of virtual time pass first.
  bool RunUntil(const std::function<bool()>& done, double maxSeconds = 10);
  // Focuses the n-th text field (from 1) of `peer`, erases its text and types `text`; runs the
  // frames that takes. False when there is no such field.
  bool EnterText(Peer& peer, int field, std::string_view text);
  // Presses the control and runs `frames` frames; false when it is not drawn or disabled.
  bool PressAndRun(Peer& peer, std::string_view label, int frames = 2);
  // Runs until `peer` draws a control showing `label`.
  bool RunUntilShown(Peer& peer, std::string_view label, double maxSeconds = 10);
  double Now() const;

  net::testing::PeerRig& Rig() { return *rig_; }
  const std::shared_ptr<const content::GameContent>& Content() const { return content_; }

 private:
  std::shared_ptr<const content::GameContent> content_;
  std::unique_ptr<net::testing::PeerRig> rig_;
  std::vector<std::unique_ptr<Peer>> peers_;
};

}  // namespace game::testing

#include "engine/core/engine.h"

template <class T>
T* game::testing::Peer::Find() const {
  return engine_.FindObjectOfType<T>();
}
