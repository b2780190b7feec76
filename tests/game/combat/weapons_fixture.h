#pragma once
// A soldier built in code with a view camera, the two weapon sound sources and an inventory whose
// weapons each test adds, on a world of boxes built per test, stepped on the virtual clock.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/math/types.h"
#include "game/combat/weapon_set.h"

namespace game {

class FPSWeapon;
class GameSettings;
class PlayerWeapons;

struct WeaponSpec {
  std::string name = "Rifle";
  FireType fireType = FireType::MachineGun;
  int clip = 30;
  int reserve = 150;
  float fireRate = 0.05f;
  float reloadTime = 1;
  float timeToDeploy = 0.1f;
  AimType aimType = AimType::None;
  float aimFOV = 60;
  std::string scopeTexture = std::string();
};

class WeaponsTest : public ::testing::Test {
 public:
  static constexpr double kFrame = 1.0 / 60;

  WeaponsTest();

  GameSettings& Settings();
  // Adds an entry to section 1, 2 or 3 with a first-person and a third-person weapon.
  FPSWeapon* AddWeapon(int section, const WeaponSpec& spec);
  // Wires the inventory (as the soldier's replication does when it starts) and runs a frame.
  void Wire(bool local = true);
  // A box collider; its object carries `tag`.
  engine::GameObject* Box(engine::Vec3 position, engine::Vec3 size, const std::string& tag = "Untagged",
                          bool trigger = false);
  // Draws the section's weapon and waits until it is ready.
  FPSWeapon* Draw(int section);
  void Frames(int n, double frame = kFrame) { engine.Advance(n, frame); }
  void Run(double seconds, double frame = kFrame) { engine.AdvanceSeconds(seconds, frame); }
  // Impact effects that now hang under `object`.
  int ImpactsOn(const engine::GameObject& object, const std::string& effect) const;

  engine::Engine engine;
  engine::GameObject* soldier = nullptr;
  engine::GameObject* camera = nullptr;
  engine::GameObject* firstPersonHolder = nullptr;
  engine::GameObject* thirdPersonHolder = nullptr;
  PlayerWeapons* weapons = nullptr;
};

// A second rig inside a test, for tables of cases that each need a fresh world.
class WeaponRig : public WeaponsTest {
  void TestBody() override {}
};

}  // namespace game
