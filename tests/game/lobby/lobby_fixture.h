#pragma once
// Peers that reach the connect menu's main window, and the steps a player takes in the lobby.
#include <gtest/gtest.h>

#include <string>

#include "engine/store/key_value_store.h"
#include "game/match/connect_menu.h"
#include "testing/match/match_harness.h"

namespace game::lobby_test {

using testing::MatchHarness;
using testing::Peer;
using testing::PeerOptions;

// A peer whose player has saved a name before, so the menu opens on its main window.
inline PeerOptions Named(const std::string& name, PeerOptions options = {}) {
  auto before = options.beforeStart;
  options.beforeStart = [name, before](engine::Engine& e) {
    e.Store().SetString("PlayerName", name);
    if (before) before(e);
  };
  return options;
}

inline ConnectMenu& Menu(Peer& peer) {
  ConnectMenu* menu = peer.Find<ConnectMenu>();
  if (menu == nullptr) throw std::runtime_error("no connect menu");
  return *menu;
}

// Presses the arrow (`arrow` is "<" or ">") beside the value label showing `value`.
inline bool PressArrow(MatchHarness& match, Peer& peer, const std::string& value, const std::string& arrow) {
  const engine::GuiDrawCommand* label = peer.Control(value);
  if (label == nullptr) return false;
  const engine::GuiDrawCommand* best = nullptr;
  for (const auto& c : peer.Controls()) {
    if (c.kind != engine::GuiControlKind::Button || c.text != arrow || c.rect.y != label->rect.y) continue;
    const bool side = arrow == "<" ? c.rect.x < label->rect.x : c.rect.x > label->rect.x;
    const auto gap = [&](const engine::GuiDrawCommand& b) { return std::abs(b.rect.x - label->rect.x); };
    if (side && c.enabled && (best == nullptr || gap(c) < gap(*best))) best = &c;
  }
  if (best == nullptr) return false;
  peer.ClickAt({best->rect.x + best->rect.width / 2, best->rect.y + best->rect.height / 2});
  match.Frames(2);
  return true;
}

// "Play Now", then waits for the first room list.
inline void OpenBrowser(MatchHarness& match, Peer& peer) {
  ASSERT_TRUE(match.RunUntilShown(peer, "Play Now", 1));
  ASSERT_TRUE(match.PressAndRun(peer, "Play Now"));
  ASSERT_TRUE(match.RunUntil([&] { return !Menu(peer).refreshingRooms; }, 10)) << "the room list never came";
}

// Opens the create-room form, names the room, picks the mode (and for FFA, presses the kill
// limit's right arrow `killLimitSteps` times) and presses "Create".
inline void CreateRoom(MatchHarness& match, Peer& peer, const std::string& roomName, const std::string& mode,
                       int killLimitSteps = 0) {
  OpenBrowser(match, peer);
  ASSERT_TRUE(match.PressAndRun(peer, "Create New Room"));
  ASSERT_TRUE(match.EnterText(peer, 1, roomName));
  ASSERT_EQ(Menu(peer).roomName, roomName);
  if (mode == "FFA") {
    ASSERT_TRUE(PressArrow(match, peer, "TDM", ">"));
    for (int i = 0; i < killLimitSteps; ++i)
      ASSERT_TRUE(PressArrow(
          match, peer, std::to_string(Menu(peer).killLimits[static_cast<std::size_t>(Menu(peer).selectedKillLimit)]),
          ">"));
  }
  ASSERT_TRUE(match.PressAndRun(peer, "Create"));
}

inline bool InMap(Peer& peer) { return peer.SceneIndex() >= 1; }

}  // namespace game::lobby_test
