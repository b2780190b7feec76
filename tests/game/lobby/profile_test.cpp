#include <gtest/gtest.h>

#include <regex>

#include "engine/store/key_value_store.h"
#include "game/match/connect_menu.h"
#include "game/testing/match_harness.h"

namespace game {
namespace {

using testing::MatchHarness;
using testing::Peer;

TEST(Profile, FirstRunOpensWithARandomNameThatClosingStores) {
  MatchHarness match;
  Peer& peer = match.AddPeer();
  match.Frames(3);
  ConnectMenu* menu = peer.Find<ConnectMenu>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->currentWindow, CurrentWindow::Profile);
  EXPECT_TRUE(peer.Shows("Player Profile"));
  ASSERT_NE(peer.TextField(1), nullptr);
  const std::string name = peer.TextField(1)->text;
  EXPECT_TRUE(std::regex_match(name, std::regex("Player [1-9][0-9]{4}"))) << name;
  for (const std::string& line : peer.LogLines()) ADD_FAILURE() << "unexpected log line: " << line;
  EXPECT_FALSE(peer.Store().HasKey("PlayerName"));

  // The close button has no text: find it by its style.
  const engine::GuiDrawCommand* close = nullptr;
  for (const auto& c : peer.Controls())
    if (c.kind == engine::GuiControlKind::Button && c.style == "closeButtonStyle") close = &c;
  ASSERT_NE(close, nullptr);
  peer.ClickAt({close->rect.x + 5, close->rect.y + 5});
  match.Frames(2);
  EXPECT_EQ(menu->currentWindow, CurrentWindow::Main);
  EXPECT_EQ(peer.Store().GetString("PlayerName"), name);
  EXPECT_TRUE(peer.Shows("Play Now"));
}

}  // namespace
}  // namespace game
