// Which in-room window holds the input: at most one is open, and the input belongs to a window
// while one is open or a companion holds the keyboard.
#include "game/match/room_windows.h"

#include <gtest/gtest.h>

namespace game {
namespace {

TEST(RoomWindows, OneWindowAtATimeAndTheInputFollowsIt) {
  RoomWindows w;
  EXPECT_EQ(w.Current(), RoomWindow::None);
  EXPECT_FALSE(w.MenuOpened(false));
  EXPECT_TRUE(w.MenuOpened(true));  // the chat's input line alone
  EXPECT_FALSE(w.IsOpen(RoomWindow::None));

  w.Open(RoomWindow::Scoreboard);
  EXPECT_TRUE(w.IsOpen(RoomWindow::Scoreboard));
  EXPECT_TRUE(w.MenuOpened(false));
  w.Toggle(RoomWindow::Buy);  // the buy window replaces the scoreboard
  EXPECT_TRUE(w.IsOpen(RoomWindow::Buy));
  EXPECT_FALSE(w.IsOpen(RoomWindow::Scoreboard));
  w.Close(RoomWindow::Options);  // not the open one: nothing changes
  EXPECT_TRUE(w.IsOpen(RoomWindow::Buy));
  w.Toggle(RoomWindow::Buy);
  EXPECT_EQ(w.Current(), RoomWindow::None);
  EXPECT_FALSE(w.MenuOpened(false));

  w.Open(RoomWindow::Options);
  w.CloseAll();
  EXPECT_EQ(w.Current(), RoomWindow::None);
}

}  // namespace
}  // namespace game
