#pragma once
// Which in-room window holds the input: the scoreboard, the buy window or the options, at most
// one at a time, or none. A window companion on the round controller's object (room_companion.h)
// names the window it draws, and is enabled exactly while that window is open.
namespace game {

enum class RoomWindow { None, Scoreboard, Buy, Options };

class RoomWindows {
 public:
  RoomWindow Current() const { return current_; }
  bool IsOpen(RoomWindow window) const { return window != RoomWindow::None && current_ == window; }

  // Opens `window`, closing any other one.
  void Open(RoomWindow window) { current_ = window; }
  // Closes `window` if it is the open one.
  void Close(RoomWindow window) {
    if (current_ == window) current_ = RoomWindow::None;
  }
  // Opens `window`, or closes it when it is already open.
  void Toggle(RoomWindow window) { current_ = current_ == window ? RoomWindow::None : window; }
  void CloseAll() { current_ = RoomWindow::None; }

  // Whether the input belongs to a window: one of these is open, or a companion that is no such
  // window holds the keyboard (the chat's input line).
  bool MenuOpened(bool companionHoldsInput) const { return current_ != RoomWindow::None || companionHoldsInput; }

  // Pressed "Leave Room"; the HUD stops refreshing.
  bool leavingRoom() const { return leavingRoom_; }
  void SetLeavingRoom(bool leaving) { leavingRoom_ = leaving; }

 private:
  RoomWindow current_ = RoomWindow::None;
  bool leavingRoom_ = false;
};

}  // namespace game
