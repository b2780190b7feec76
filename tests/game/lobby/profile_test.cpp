/*
 * Checks how the connect menu picks, edits and stores the player's name. At the start a usable
 * stored name opens the main window; without one the profile window opens with a random name.
 * Typed text stays in tmpPlayerName until it is saved, and the key "PlayerName" in the peer's
 * store is what a later start reads. What to find in that store has to be set in beforeStart,
 * because the menu decides on its window when it starts.
 */
#include <gtest/gtest.h>

#include <regex>

#include "engine/store/key_value_store.h"
#include "game/match/connect_menu.h"
#include "testing/match/match_harness.h"

namespace game {
namespace {

using testing::MatchHarness;
using testing::Peer;

TEST(Profile, FirstRunOpensWithARandomNameThatClosingStores) {
  MatchHarness match;
  // No options are given, so the store is empty, as on a first run.
  Peer& peer = match.AddPeer();
  match.Frames(3);
  ConnectMenu* menu = peer.Find<ConnectMenu>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->currentWindow, CurrentWindow::Profile);
  EXPECT_TRUE(peer.Shows("Player Profile"));
  ASSERT_NE(peer.TextField(1), nullptr);
  const std::string name = peer.TextField(1)->text;
  // The number has five digits and no leading zero, so it lies between 10000 and 99999.
  EXPECT_TRUE(std::regex_match(name, std::regex("Player [1-9][0-9]{4}"))) << name;
  for (const std::string& line : peer.LogLines()) ADD_FAILURE() << "unexpected log line: " << line;
  // Being shown does not store the random name; closing the window does, as checked below.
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

namespace game {
namespace {

using testing::MatchHarness;
using testing::Peer;

TEST(Profile, ANameOfOnlySpacesCannotBeSaved) {
  MatchHarness match;
  Peer& peer = match.AddPeer();
  ASSERT_TRUE(match.RunUntilShown(peer, "Player Profile", 1));
  ASSERT_TRUE(match.EnterText(peer, 1, "   "));
  EXPECT_FALSE(peer.CanPress("Save"));
  // The harness cannot press a disabled button and reports false, so the window and the store must
  // be unchanged.
  EXPECT_FALSE(match.PressAndRun(peer, "Save"));
  ConnectMenu* menu = peer.Find<ConnectMenu>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->currentWindow, CurrentWindow::Profile);
  EXPECT_FALSE(peer.Store().HasKey("PlayerName"));

  ASSERT_TRUE(match.EnterText(peer, 1, " Ann  Lee "));
  ASSERT_TRUE(match.PressAndRun(peer, "Save"));
  EXPECT_EQ(menu->currentWindow, CurrentWindow::Main);
  // Spaces count only for deciding whether the name is blank. A name with other characters is kept
  // exactly as typed, with its outer and double spaces.
  EXPECT_EQ(menu->playerName, " Ann  Lee ");
  EXPECT_EQ(peer.Store().GetString("PlayerName"), " Ann  Lee ");
}

TEST(Profile, NamesAreCutAtNineteenCharactersAndAStoredNameOpensTheMainWindow) {
  MatchHarness match;
  testing::PeerOptions options;
  options.beforeStart = [](engine::Engine& e) { e.Store().SetString("PlayerName", "Zed"); };
  Peer& peer = match.AddPeer(options);
  ASSERT_TRUE(match.RunUntilShown(peer, "Play Now", 1));
  ConnectMenu* menu = peer.Find<ConnectMenu>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->playerName, "Zed");
  ASSERT_TRUE(match.PressAndRun(peer, "Profile"));
  ASSERT_NE(peer.TextField(1), nullptr);
  EXPECT_EQ(peer.TextField(1)->text, "Zed");
  ASSERT_TRUE(match.EnterText(peer, 1, "abcdefghijklmnopqrstuvwxyz"));
  // Of 26 letters the first 19 remain, "a" to "s". They are in the temporary name only; playerName
  // is still "Zed".
  EXPECT_EQ(menu->tmpPlayerName, "abcdefghijklmnopqrs");
  // Closing does not save once a name is stored.
  const engine::GuiDrawCommand* close = nullptr;
  for (const auto& c : peer.Controls())
    if (c.style == "closeButtonStyle") close = &c;
  ASSERT_NE(close, nullptr);
  peer.ClickAt({close->rect.x + 12, close->rect.y + 12});
  match.Frames(2);
  EXPECT_EQ(menu->currentWindow, CurrentWindow::Main);
  EXPECT_EQ(menu->playerName, "Zed");
  EXPECT_EQ(peer.Store().GetString("PlayerName"), "Zed");
}

TEST(Profile, ABlankOrNonTextStoredNameOpensTheProfile) {
  MatchHarness match;
  testing::PeerOptions blank, number;
  blank.beforeStart = [](engine::Engine& e) { e.Store().SetString("PlayerName", "   "); };
  // A number under the key is not turned into the name "42"; it counts as no name at all.
  number.beforeStart = [](engine::Engine& e) { e.Store().SetInt("PlayerName", 42); };
  Peer& a = match.AddPeer(blank);
  Peer& b = match.AddPeer(number);
  match.Frames(3);
  for (Peer* p : {&a, &b}) {
    ConnectMenu* menu = p->Find<ConnectMenu>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->currentWindow, CurrentWindow::Profile);
    // rfind with position 0 can match only at the start, so this tests for the prefix "Player " of
    // a random name.
    EXPECT_EQ(menu->playerName.rfind("Player ", 0), 0u) << menu->playerName;
  }
}

}  // namespace
}  // namespace game
