#pragma once
// Sets a freshly loaded map scene up: the round controller at the welcome camera, a buy spot at
// every buy-spot point, the ladders made climbable, the team spawn points handed to the round
// controller, and at last the connect menu's object removed. Everything is found by name under
// the map's "_ReferencePoints" object.
#include <string>
#include <string_view>

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace game {

class RoomController;

struct LevelEntryTemplates {
  std::string roomController;  // the round controller's object, with its companions
  std::string buySpot;  // a buy spot
};

struct LevelEntryResult {
  RoomController* roomController = nullptr;
  int buySpots = 0;
  int ladders = 0;
  bool complete = false;  // every step ran and the connect menu's object is going
  std::string missing;  // the first object that was not found
};

// For the menu scene (build index 0) it does nothing. Set-up stops at the first missing object:
// the steps before it stay done and `menuObject` stays.
LevelEntryResult EnterLevel(engine::Engine& engine, int buildIndex, const LevelEntryTemplates& templates,
                            engine::GameObject& menuObject);

}  // namespace game
