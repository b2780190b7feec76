// The ambience components in a scene on the virtual clock: the flying camera passes its points
// at their times, lamps follow the day and night cycle, and a light wall switches by timer and
// when the local soldier walks into it.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/install/engine_modules.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/scene_lighting.h"
#include "game/ambience/day_night_cycle.h"
#include "game/ambience/dusk_lamp.h"
#include "game/ambience/flying_camera.h"
#include "game/ambience/light_wall.h"

namespace game {
namespace {

using engine::Vec3;

// Builds small scenes in a real engine, steps its clock by 1/60 s and checks what the ambience
// components did to the camera, lights and panels. The fixture makes lamp objects and reads back
// whether they are lit; the tests add the component in question, set its fields and run the clock
// between checks. GoogleTest makes a new fixture for every test, so no objects or time carry over.
class AmbienceTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60;
  AmbienceTest() { engine::InstallEngineModules(engine); }
  void Run(double seconds) { engine.AdvanceSeconds(seconds, kFrame); }

  // A group object with a point light and a glowing panel under it.
  engine::GameObject* LampObject(const std::string& name) {
    engine::GameObject* lamp = engine.CreateObject(name);
    lamp->AddComponent<engine::Light>()->type = engine::Light::Kind::Point;
    engine::GameObject* panel = engine.CreateObject(name + "Panel", &lamp->GetTransform());
    panel->AddComponent<engine::MeshRenderer>()->GetMaterial().SetColor({1, 0.9f, 0.6f, 1});
    return lamp;
  }
  // The panel must agree with the light: its red of 1 counts as glowing above 0.5. The object
  // needs a Light of its own and a renderer under it, since neither lookup is checked before use.
  static bool Lit(engine::GameObject& lamp) {
    const bool light = lamp.GetComponent<engine::Light>()->Enabled();
    const float glow = lamp.GetComponentsInChildren<engine::MeshRenderer>().front()->DrawnMaterial()->GetColor().r;
    EXPECT_EQ(light, glow > 0.5f) << "the light and its panel disagree";
    return light;
  }

  // Built by its initializer before the constructor's body runs, so the modules have an engine to
  // go into.
  engine::Engine engine{engine::EngineOptions{.seed = 3, .echoLog = false}};
};

TEST_F(AmbienceTest, TheFlyingCameraPassesEachPointAtItsTime) {
  engine::GameObject* camera = engine.CreateObject("Camera");
  auto* flying = camera->AddComponent<FlyingCamera>();
  // A point holds position, direction, seconds to the next point and speed. Legs of 2, 3 and 2 s
  // give arrivals at 2, 5 and 7.
  flying->points = {{{0, 5, 0}, {0, 0, 1}, 2, 0}, {{10, 5, 0}, {1, 0, 0}, 3, 0}, {{10, 8, 10}, {0, -1, 1}, 2, 0}};
  flying->RebuildPath();
  const double times[] = {2, 5, 7};  // the loop returns to the first point at 7
  const Vec3 expected[] = {{10, 5, 0}, {10, 8, 10}, {0, 5, 0}};
  double now = 0;
  for (int i = 0; i < 3; ++i) {
    Run(times[i] - now);
    now = times[i];
    const Vec3 p = camera->GetTransform().Position();
    EXPECT_NEAR(p.x, expected[i].x, 1e-2f) << i;
    EXPECT_NEAR(p.y, expected[i].y, 1e-2f) << i;
    EXPECT_NEAR(p.z, expected[i].z, 1e-2f) << i;
  }
  EXPECT_GT(camera->GetTransform().Forward().z, 0.99f);  // looking as the first point says
}

TEST_F(AmbienceTest, LampsSwitchOnAtDuskAndOffAtDawnWhileTheSunTurns) {
  engine::GameObject* sun = engine.CreateObject("Sun");
  sun->AddComponent<engine::Light>()->color = {1, 1, 0.9f, 1};
  auto* lighting = sun->AddComponent<engine::SceneLighting>();
  lighting->skyColor = {0.5f, 0.7f, 0.9f, 1};
  auto* cycle = sun->AddComponent<DayNightCycle>();
  cycle->dayLength = 240;  // ten seconds an hour
  cycle->SetHour(17.5f);
  engine::GameObject* lamp = LampObject("Lamp");
  lamp->AddComponent<DuskLamp>();

  Run(1);  // 17:36, the sun above the lamps' height
  EXPECT_FALSE(Lit(*lamp));
  EXPECT_NEAR(cycle->Hour(), 17.6f, 0.01f);
  const Vec3 forward = sun->GetTransform().Forward();
  EXPECT_NEAR(glm::dot(forward, cycle->State().sunDirection), 1, 1e-4f) << "the sun's object points its light";
  Run(2);  // 17:48: dusk
  EXPECT_TRUE(Lit(*lamp));
  EXPECT_LT(lighting->skyColor.b, 0.9f);
  Run(60);  // 23:48: night
  EXPECT_TRUE(Lit(*lamp));
  EXPECT_LT(sun->GetComponent<engine::Light>()->intensity, 1e-4f);
  // Six more hours from 23.8 make 29.8, which wraps past midnight to 5.8.
  Run(60);  // 5:48: still dark
  EXPECT_TRUE(Lit(*lamp));
  // 6:24 is as long after sunrise at 6 as 17:36 is before sunset at 18, so the sun is as high as
  // in the first check.
  Run(6);  // 6:24: dawn
  EXPECT_FALSE(Lit(*lamp));
}

TEST_F(AmbienceTest, ALampWithoutACycleStaysOn) {
  engine::GameObject* lamp = LampObject("Lamp");
  lamp->AddComponent<DuskLamp>();
  Run(3);
  EXPECT_TRUE(Lit(*lamp));
}

TEST_F(AmbienceTest, ALightWallSwitchesByItsTimer) {
  engine::GameObject* wall = LampObject("Wall");
  auto* lights = wall->AddComponent<LightWall>();
  lights->interval = 2;
  lights->toggleOnEnter = false;
  // Switches fall due at 2 and 4 s; the checks come at 1.9, 2.1 and 4.1 s, clear of rounding in
  // the frame times.
  Run(1.9);
  EXPECT_TRUE(Lit(*wall));
  Run(0.2);
  EXPECT_FALSE(Lit(*wall));
  Run(2);
  EXPECT_TRUE(Lit(*wall));
}

TEST_F(AmbienceTest, ALightWallSwitchesWhenTheLocalSoldierWalksIn) {
  engine::GameObject* wall = LampObject("Wall");
  wall->GetTransform().SetPosition({0, 1, 5});
  auto* volume = wall->AddComponent<engine::BoxCollider>();
  volume->SetSize({4, 2, 2});
  volume->SetTrigger(true);
  wall->AddComponent<LightWall>()->startOn = false;
  // Walks a new object with this tag 5 units along z in 60 frames, ending at z = 5, the centre of
  // the trigger volume.
  auto walkIn = [&](const std::string& tag) {
    engine::GameObject* walker = engine.CreateObject("Walker");
    walker->SetTag(tag);
    walker->GetTransform().SetPosition({0, 1, 0});
    auto* capsule = walker->AddComponent<engine::CharacterController>();
    for (int frame = 0; frame < 60; ++frame) {
      capsule->Move({0, 0, 5.0f / 60});
      Run(kFrame);
    }
    // Removed while still inside, so the next walker enters afresh. The checks come after this
    // frame, so they also show that the removal does not switch the wall back.
    engine.Destroy(walker);
    Run(kFrame);
  };
  Run(kFrame);
  EXPECT_FALSE(Lit(*wall));
  walkIn("Untagged");  // someone else's soldier or an object: nothing
  EXPECT_FALSE(Lit(*wall));
  walkIn("Player");
  EXPECT_TRUE(Lit(*wall));
  walkIn("Player");
  EXPECT_FALSE(Lit(*wall));
}

}  // namespace
}  // namespace game
