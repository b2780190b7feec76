#pragma once
// A bot: an ordinary peer with a brain instead of a person. Each frame, after the GUI has been
// drawn, it looks at what a player would see (the menu's and the room's windows, the soldiers in
// its view, its own health and ammunition, the shots it hears) and answers with a player's
// input: presses on the windows (the lobby, the team choice on the scoreboard) and the shared
// input record the touch controls write (stick, look, fire, reload, jump, weapon switch,
// refill), all of it acting in the next frame. The walking graph of a map is built when the map
// has loaded.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/module.h"
#include "engine/math/types.h"
#include "game/bots/bot_mind.h"
#include "game/bots/lobby_pilot.h"
#include "game/bots/nav_graph.h"
#include "game/bots/perception.h"
#include "game/bots/steering.h"

namespace engine {
class Engine;
}

namespace game {
class FPSController;
class PlayerWeapons;
class RoomController;
}  // namespace game

namespace game::bots {

struct BotOptions {
  int skill = 3;  // BotSkill::kLowest..kHighest
  LobbyPlan lobby;
  std::uint64_t seed = 1;  // its own decisions; the game's random numbers are left alone
  bool playsInRoom = true;  // false: it only takes the peer through the menu into a room
};

class Bot final : public engine::Module {
 public:
  static constexpr engine::ModuleStage kStage = engine::ModuleStage::Game;
  static constexpr double kGuiActionSeconds = 0.25;  // between two presses on a window
  static constexpr float kRepathSeconds = 2.0f;
  static constexpr float kPlanSeconds = 0.3f;
  static constexpr double kLookUpSeconds = 0.25;  // between look-ups over the whole scene
  static constexpr float kStuckSeconds = 1.5f;

  Bot(engine::Engine& engine, BotOptions options);

  void OnSceneLoaded(int buildIndex) override;
  void OnFixedStep() override;
  void OnFrameEnd() override;

  const BotMind& Mind() const { return mind_; }
  const NavGraph& Graph() const { return graph_; }
  BotIntent::Mode Mode() const { return mode_; }
  // The point the bot is walking to; none while it has no way to walk.
  std::optional<engine::Vec3> Goal() const { return goal_; }
  // An errand: a point it walks to while nothing else calls it (no enemy to fight or hunt, no
  // ammunition to fetch); dropped once it stands there.
  void SendTo(engine::Vec3 point) { errand_ = point; }
  std::optional<engine::Vec3> Errand() const { return errand_; }
  // The last window action (for logs and tests).
  const std::string& LastAction() const { return lastAction_; }

 private:
  void InRoom(RoomController& room, double now);
  void ChooseTeam(RoomController& room, double now);
  // True while it is changing sides (the frame's input is its).
  bool BalanceTeams(RoomController& room, double now);
  // In the buy time of a new life: the buy window opened with its key, the sections it buys in
  // shown by their tabs, the weapon it prefers pressed by its button, then the window closed.
  // True while it is shopping (the frame's input is its).
  bool Shop(RoomController& room, double now);
  void TapBuyKey(double now);
  void Fight(FPSController& soldier, double now, float dt);
  static Eyes EyesOf(const FPSController& soldier, const PlayerWeapons* weapons);
  void WalkTo(engine::Vec3 from, engine::Vec3 goal, double now);
  void Rest();
  bool PressWindowButton(const std::string& label, double now);

  engine::Engine& engine_;
  BotOptions options_;
  BotMind mind_;
  engine::Random random_;
  LobbyPilot lobby_;
  engine::Ref<RoomController> room_;
  engine::Ref<FPSController> soldier_;
  SoldierRoster roster_;
  double nextSense_ = 0;
  std::vector<Sighting> sightings_;  // of the last look, followed since
  std::vector<engine::Ref<net::NetworkIdentity>> seen_;  // their soldiers
  std::optional<engine::Vec3> heard_;  // the nearest shot heard at the last look, until used
  bool lookDue_ = false;  // in the next fixed step
  double nextLookUp_ = 0, nextSoldierLookUp_ = 0, nextRosterRefresh_ = 0;
  NavGraph graph_;
  bool graphWanted_ = true;  // also for a bot created once its map has loaded
  PathFollower path_;
  std::optional<engine::Vec3> goal_;
  std::optional<engine::Vec3> errand_;
  BotIntent::Mode mode_ = BotIntent::Mode::Roam;
  double nextGuiAction_ = 0;
  double repathAt_ = 0;
  double nextPlan_ = 0;
  double stuckCheckAt_ = 0;
  engine::Vec3 stuckCheckFrom_{0, 0, 0};
  double nextBalanceCheck_ = 0;
  double waitingSince_ = -1;  // without a soldier and without a countdown
  std::size_t shopSection_ = 0;  // the next section to look at in this life; past the last: done
  std::string shopPick_;  // the weapon it is buying in the section shown
  int shopScrolls_ = 0;
  // Per section, the lowest price of a weapon to buy it has seen; with less cash, no look.
  std::array<int, 2> cheapestPrice_{1, 1};
  std::string lastAction_;
};

}  // namespace game::bots
