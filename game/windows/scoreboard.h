#pragma once
// The in-room window with the room, the teams and their scores, every player's ping, kills and
// deaths, and the spectators; it carries the buttons to join a team or the game, to spectate, to
// open the options and to leave the room. The round controller enables it exactly while its
// scoreboard flag is set.
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/types.h"
#include "game/match/room_companion.h"
#include "net/client/client_core.h"

namespace game {

class Scoreboard : public engine::Behaviour<Scoreboard>, public RoomCompanion {
 public:
  static constexpr int kWindowId = 0;

  engine::Ref<RoomController> rc;
  engine::Vec2 scoreBoardScroll{0, 0};

  void Awake() override;
  void OnGUI() override;
  std::string_view TypeName() const override { return "Scoreboard"; }
  void SetRoomController(RoomController& controller) override { rc = &controller; }

  void ScoreboardWindow(int windowId);
  void DisplayTeamPlayers(const std::vector<net::Player>& teamTmp, float fieldWidth);
};

}  // namespace game
