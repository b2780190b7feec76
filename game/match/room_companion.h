#pragma once
// A window component that lives on the round controller's object (chat, scoreboard, options,
// buy menu). The round controller hands each one a back-reference when it starts, and asks
// them whether one holds the keyboard (the chat's input line does while it is open).
namespace game {

class RoomController;

class RoomCompanion {
 public:
  virtual ~RoomCompanion() = default;
  virtual void SetRoomController(RoomController& rc) = 0;
  virtual bool HoldsInput() const { return false; }
};

}  // namespace game
