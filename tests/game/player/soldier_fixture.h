#pragma once
// A soldier made from the game's own template, on a small map of boxes built per test, stepped on
// the virtual clock at 60 frames a second with the real character controller.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/object_template.h"
#include "engine/math/types.h"

namespace engine {
class CharacterController;
}

namespace game {

class FPSController;
class FPSMouseLook;
class FPSWeaponSway;
class GameSettings;
class SoldierDamage;

struct SoldierParts {
  engine::GameObject* root = nullptr;
  FPSController* controller = nullptr;
  engine::CharacterController* capsule = nullptr;
  SoldierDamage* damage = nullptr;
  FPSMouseLook* yaw = nullptr;
  FPSMouseLook* pitch = nullptr;
  FPSWeaponSway* sway = nullptr;
  engine::GameObject* camera = nullptr;
  engine::GameObject* swayPivot = nullptr;

  engine::Vec3 Position() const;
};

class SoldierTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60;

  SoldierTest();

  GameSettings& Settings();
  engine::GameObject* Box(engine::Vec3 position, engine::Vec3 size, engine::Vec3 eulerAngles = {0, 0, 0});
  // A ladder box made climbable, as level entry does.
  engine::GameObject* Ladder(engine::Vec3 position, engine::Vec3 size, engine::Vec3 eulerAngles = {0, 0, 0});
  // The flat floor: its top at height 0.
  void Floor();
  // A soldier from the template at `position`, facing `yaw` degrees, with the capsule's slope
  // limit given by the template unless one is named. A copy that another peer owns carries a
  // network identity that is not this peer's.
  enum class Copy { Local, OtherPeers };
  SoldierParts Spawn(engine::Vec3 position, float yaw = 0, float slopeLimit = -1, Copy copy = Copy::Local);
  void Run(double seconds) { engine.AdvanceSeconds(seconds, kFrame); }
  void Frames(int n) { engine.Advance(n, kFrame); }
  // How high the root of a soldier standing on the floor rests.
  float RestHeight();

  engine::Engine engine;
  engine::ObjectTemplate soldierTemplate;
};

}  // namespace game
