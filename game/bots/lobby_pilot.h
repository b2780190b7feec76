#pragma once
// A bot's way through the connect menu, pressing what a player would press: its name in the
// profile window, "Play Now", then the room it was told to join when it is listed, or else the
// first listed room with a free place, or else a room of its own (its name, a player limit as
// high as offered, the game mode and kill limit asked for). One action per call, at most one
// call's worth of input per frame; it waits for the menu to show what comes next.
#include <string>

namespace engine {
class Engine;
}

namespace game::bots {

struct LobbyPlan {
  std::string playerName;  // empty: the profile's name is kept
  std::string roomName;  // the room to join; empty: the first listed
  std::string createName = "Bot Room";  // the room created when there is none to join
  std::string mode = "TDM";  // of a created room
  int killLimit = -1;  // of a created FFA room; the nearest offered is chosen
  double listWaitSeconds = 2;  // how long the room list is watched before creating
  bool createWhenNone = true;  // false: refresh the list until a room to join shows up
};

class LobbyPilot {
 public:
  explicit LobbyPilot(LobbyPlan plan) : plan_(std::move(plan)) {}
  // Looks at the menu's last frame and injects the next action; `now` in game seconds.
  void Step(engine::Engine& engine, double now);
  // What it last did (for logs and tests).
  const std::string& LastAction() const { return last_; }

 private:
  bool Press(engine::Engine& engine, const std::string& label);
  bool StepperTowards(engine::Engine& engine, const std::string& valueShown, bool up);
  void CreateRoom(engine::Engine& engine, const std::string& name);

  LobbyPlan plan_;
  bool named_ = false;
  int nameStep_ = 0;
  int createStep_ = 0;
  double listSince_ = -1;
  bool connectNext_ = false;
  std::string last_;
};

}  // namespace game::bots
