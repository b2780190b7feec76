#pragma once
// The in-room window with the room, the teams and their scores, every player's ping, kills and
// deaths, and the spectators; it carries the buttons to join a team or the game, to spectate, to
// open the options and to leave the room. The round controller enables it exactly while the
// scoreboard is the open room window.
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/types.h"
#include "game/match/room_companion.h"
#include "net/client/client_core.h"

namespace game {

class Scoreboard : public engine::Behaviour<Scoreboard>, public RoomCompanion {
 public:
  static constexpr std::string_view kTypeName = "Scoreboard";
  static constexpr int kWindowId = 0;

  engine::Ref<RoomController> roundController;
  engine::Vec2 scoreBoardScroll{0, 0};

  void Awake() override;
  void OnGUI() override;
  std::string_view TypeName() const override { return kTypeName; }
  void SetRoomController(RoomController& controller) override;
  RoomWindow Window() const override { return RoomWindow::Scoreboard; }

  void ScoreboardWindow(int windowId);
  void DisplayTeamPlayers(const std::vector<net::Player>& teamTmp, float fieldWidth);
};

}  // namespace game
