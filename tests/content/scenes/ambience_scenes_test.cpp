// The ambience as the game's own files place it: the menu flies over the harbour behind its
// windows, the harbour's sun turns with lamps that light at dusk, and the foundry's light wall
// switches.
#include <gtest/gtest.h>

#include "content/scene_builder.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_scene.h"
#include "game/ambience/day_night_cycle.h"
#include "game/ambience/dusk_lamp.h"
#include "game/ambience/flying_camera.h"
#include "game/ambience/light_wall.h"
#include "testing/match/installed_game.h"

namespace content {
namespace {

using game::testing::InstalledGame;

// Adds a search by component type, so that a test can count what a scene holds before it uses the
// first one.
class AmbienceScenes : public InstalledGame {
 protected:
  template <class T>
  std::vector<T*> All() {
    return engine_->FindObjectsOfType<T>();
  }
};
TEST_F(AmbienceScenes, TheMenuFliesItsCameraOverTheHarbourWithNothingToCollideWith) {
  Load("Menu");
  // Asks for the camera the scene would really be seen through, so a flying camera that is not the
  // main one fails the test.
  engine::Camera* camera = engine_->Get<engine::RenderScene>().MainCamera();
  ASSERT_NE(camera, nullptr);
  auto* flying = camera->Object().GetComponent<game::FlyingCamera>();
  ASSERT_NE(flying, nullptr);
  ASSERT_NE(flying->Path(), nullptr);
  EXPECT_GE(flying->points.size(), 3u);
  ASSERT_NE(engine_->FindObject("Geometry"), nullptr);
  EXPECT_GT(engine_->Get<engine::RenderScene>().RendererCount(), 20u);  // the harbour's boxes are drawn
  // The backdrop shares the map's boxes but not its colliders or its reference points, so the menu
  // has scenery without a playable map.
  EXPECT_TRUE(All<engine::BoxCollider>().empty());
  EXPECT_EQ(engine_->FindObject("_ReferencePoints"), nullptr);
  EXPECT_NE(engine_->FindObject("ConnectMenu"), nullptr);
  const engine::Vec3 before = camera->GetTransform().Position();
  // A second of flight has to cover more than half a unit, which a camera resting on its path
  // would not.
  Run(1);
  const engine::Vec3 after = camera->GetTransform().Position();
  EXPECT_GT(glm::length(after - before), 0.5f);
}

TEST_F(AmbienceScenes, TheHarboursSunTurnsAndItsLampsLightAtDusk) {
  Load("Harbour");
  const auto cycles = All<game::DayNightCycle>();
  ASSERT_EQ(cycles.size(), 1u);
  game::DayNightCycle& cycle = *cycles.front();
  EXPECT_FLOAT_EQ(cycle.dayLength, 1800);
  ASSERT_NE(cycle.moon.Get(), nullptr);
  const auto lamps = All<game::DuskLamp>();
  ASSERT_GE(lamps.size(), 3u);
  // Gives the lamps time to react to the hour at which the scene starts.
  Run(0.1);
  for (const game::DuskLamp* lamp : lamps) EXPECT_FALSE(lamp->On()) << "the afternoon is light";
  // Moving the clock does not light the lamps by itself; the short run after it lets them see the
  // new hour.
  cycle.SetHour(19);
  Run(0.1);
  for (const game::DuskLamp* lamp : lamps) EXPECT_TRUE(lamp->On()) << "lit after sunset";
  EXPECT_GT(cycle.moon->intensity, 0);
}

TEST_F(AmbienceScenes, TheFoundrysLightWallSwitchesByItsTimer) {
  Load("Foundry");
  const auto walls = All<game::LightWall>();
  ASSERT_EQ(walls.size(), 1u);
  const game::LightWall& wall = *walls.front();
  // With an interval of zero the run below would advance no time and could not show a switch.
  ASSERT_GT(wall.interval, 0);
  Run(0.1);
  const bool first = wall.On();
  // Exactly one interval, so the wall changes once; after two it would be back in its first state
  // and the comparison would fail.
  Run(wall.interval);
  EXPECT_NE(wall.On(), first);
}

}  // namespace
}  // namespace content
