#pragma once
// One game peer of the match harness, driven as a player would drive it: press a GUI control by
// its label, click, type, touch and drag, press keys; and read its properties, scene, controls,
// soldiers and log lines.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
}  // namespace net

namespace game {
class GameSettings;
}

namespace game::testing {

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
  // The control showing `label` (a label ending in '*' matches by prefix) that a player would
  // reach for, as engine::gui_automation::Find chooses; nullptr when none is drawn.
  const engine::GuiDrawCommand* Control(std::string_view label) const;
  bool Shows(std::string_view label) const { return Control(label) != nullptr; }
  // Drawn and enabled.
  bool CanPress(std::string_view label) const;
  // Every text of the last frame's controls, in drawing order.
  std::vector<std::string> Texts() const;
  // The n-th text field (from 1), in drawing order; nullptr when there are fewer.
  const engine::GuiDrawCommand* TextField(int n) const;

  // --- input, in effect in the next frame ---
  // Clicks the centre of the visible part of the control; false (and nothing done) when it is
  // not drawn or clipped away entirely.
  bool Press(std::string_view label);
  bool Click(const engine::GuiDrawCommand& control);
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
  // A room or player property read from this peer's copy; `fallback` when absent.
  int RoomInt(std::string_view key, int fallback = -99);
  int PlayerInt(std::int32_t actor, std::string_view key, int fallback = -99);
  // Soldiers (objects made from the soldier template) present on this peer.
  int Soldiers() const;
  bool Logged(std::string_view text) const;
  std::vector<std::string> LogLines() const;

  // The first component of type T in the scene.
  template <class T>
  T* Find() const;

 private:
  engine::Engine& engine_;
};

}  // namespace game::testing

#include "engine/core/engine.h"

template <class T>
T* game::testing::Peer::Find() const {
  return engine_.FindObjectOfType<T>();
}
