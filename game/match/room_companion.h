#pragma once
// A component that lives on the round controller's object (chat, scoreboard, options, buy menu). The round controller
// hands each one a back-reference when it starts, enables a window companion exactly while its window is open, and asks
// each whether it holds the keyboard (the chat's input line does while it is open).
#include "game/match/room_windows.h"

namespace game {

class RoomController;

class RoomCompanion {
 public:
  virtual ~RoomCompanion() = default;
  virtual void SetRoomController(RoomController& roundController) = 0;
  // The in-room window this companion draws; None for a companion that is always on.
  virtual RoomWindow Window() const { return RoomWindow::None; }
  virtual bool HoldsInput() const { return false; }
  // The local player's soldier was created, or died.
  virtual void LocalSoldierSpawned() {}
  virtual void LocalSoldierDied() {}
};

}  // namespace game
