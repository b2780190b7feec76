/*
 * Checks what the installed content becomes in a running engine: the scene list, the menu's
 * components, a map's geometry, colliders and lighting, the named meshes and materials, the impact
 * effects and the cameras. Most tests load a scene by index and compare live objects with the data
 * in content_. The menu is scene 0, so map i of the content is scene i + 1, and Load(1) goes with
 * maps[0]. Several tests end by turning log lines into failures, so a scene that loads with
 * complaints does not pass.
 */
#include <gtest/gtest.h>

#include "content/component_types.h"
#include "content/content_loader.h"
#include "content/install.h"
#include "content/scene_builder.h"
#include "engine/core/engine.h"
#include "engine/install/engine_modules.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_burst.h"
#include "engine/render/render_list.h"
#include "engine/render/render_scene.h"
#include "engine/render/scene_lighting.h"
#include "engine/render/texture_library.h"
#include "game/match/connect_menu.h"
#include "game/windows/options_settings.h"
#include "game/windows/setup_gui_styles.h"
#include "testing/match/installed_game.h"

namespace content {
namespace {

using game::testing::InstalledGame;

TEST_F(InstalledGame, ScenesAreTheMenuThenTheMaps) {
  const engine::SceneList& scenes = engine_->Scenes();
  // One more than the maps, for the menu. With Harbour and Foundry that makes three scenes,
  // numbered 0 to 2.
  ASSERT_EQ(scenes.Count(), 1 + static_cast<int>(content_->maps.size()));
  EXPECT_EQ(scenes.ByIndex(0)->name, "Menu");
  EXPECT_EQ(scenes.IndexOf("Harbour"), 1);
  EXPECT_EQ(scenes.IndexOf("Foundry"), 2);
  EXPECT_EQ(engine_->GetDisplay().QualityNames().size(), 6u);
  // The menu names this template by string, so it has to be found under exactly this name.
  ASSERT_NE(engine_->Templates().Find("RoomController"), nullptr);
  ASSERT_NE(engine_->Find<InstalledContent>(), nullptr);
  EXPECT_NE(engine_->Find<InstalledContent>()->FindSprite("preview/Foundry"), nullptr);
}

TEST_F(InstalledGame, TheMenuObjectCarriesTheMenuItsOptionsAndTheStyleSetUp) {
  Load(0);
  engine::GameObject* menu = engine_->FindObject("ConnectMenu");
  ASSERT_NE(menu, nullptr);
  game::ConnectMenu* cm = menu->GetComponent<game::ConnectMenu>();
  game::OptionsSettings* options = menu->GetComponent<game::OptionsSettings>();
  ASSERT_NE(cm, nullptr);
  ASSERT_NE(options, nullptr);
  ASSERT_NE(menu->GetComponent<game::SetupGUIStyles>(), nullptr);
  // The two components refer to each other. Both links must lead to the instances on this object,
  // not to a template or another copy.
  EXPECT_EQ(options->cm.Get(), cm);
  EXPECT_EQ(cm->optionsWindow.Get(), options);
  // The options share the menu's object, so they are hidden by disabling the component; switching
  // the object off would take the menu with it.
  EXPECT_FALSE(options->Enabled());
  ASSERT_EQ(cm->availableMaps.size(), 2u);
  EXPECT_EQ(cm->availableMaps[1].mapName, "Foundry");
  // The preview is a name and not an image: it has to match a sprite in the installed content.
  EXPECT_EQ(cm->availableMaps[1].mapPreview, "preview/Foundry");
  EXPECT_EQ(cm->roomControllerPrefab, "RoomController");
  // Any line in the log fails the test and is printed, so this must stay after everything that
  // could write one.
  for (const auto& line : engine_->GetLog().Lines()) ADD_FAILURE() << "log: " << line.text;
}

TEST_F(InstalledGame, AMapHasItsReferencePointsAndSolidGeometry) {
  Load(1);
  const MapData& map = content_->maps[0];
  engine::GameObject* points = engine_->FindObject("_ReferencePoints");
  ASSERT_NE(points, nullptr);
  engine::Transform& root = points->GetTransform();
  ASSERT_NE(root.Find("WelcomeCamera"), nullptr);
  // Compared exactly: the point has to arrive as written in the data, with no offset from its
  // parents.
  EXPECT_EQ(root.Find("WelcomeCamera")->Position(), map.welcomeCamera.position);
  ASSERT_NE(root.Find("BuySpots"), nullptr);
  EXPECT_EQ(root.Find("BuySpots")->ChildCount(), static_cast<int>(map.buySpots.size()));
  ASSERT_NE(root.Find("SpawnPoints"), nullptr);
  // Looks at the fifth child by position, which shows that the spawn points keep the order of the
  // data. The map needs at least five of them.
  EXPECT_EQ(root.Find("SpawnPoints")->Child(4)->Object().Name(), map.spawnPoints[4].name);
  engine::Transform* ladders = root.Find("Ladders");
  ASSERT_NE(ladders, nullptr);
  // The count is asserted fatally because the first child is used straight after.
  ASSERT_EQ(ladders->ChildCount(), static_cast<int>(map.ladders.size()));
  ASSERT_NE(ladders->Child(0)->Object().GetComponent<engine::BoxCollider>(), nullptr);

  engine::GameObject* crate = engine_->FindObject("CrateStack1");
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->Tag(), "Wood");
  ASSERT_NE(crate->GetComponent<engine::BoxCollider>(), nullptr);
  // The size sits in the collider itself, since the box's own transform is left unscaled.
  EXPECT_EQ(crate->GetComponent<engine::BoxCollider>()->Size(), engine::Vec3(1.2f, 1.2f, 1.2f));

  // A ray straight down lands on the ramp halfway up: 1 unit high at its middle.
  engine::Physics& physics = engine_->Get<engine::Physics>();
  engine::RaycastHit hit;
  // Starts 10 units up, above the ramp, and so checks the collider's turn and place as well as its
  // presence: a box left level or shifted would be hit at another height.
  ASSERT_TRUE(physics.Raycast({-26, 10, -14}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
  EXPECT_EQ(hit.collider->Object().Name(), "DockRamp");
  // Away from the ramp the same ray must reach height 0, which shows that the height of 1 above
  // comes from the ramp and not from the ground.
  ASSERT_TRUE(physics.Raycast({30, 10, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);  // the ground
}

TEST_F(InstalledGame, EveryBoxIsDrawnInTheLookOfItsTagUnderTheMapsSkyFogAndSun) {
  Load(1);
  const MapData& map = content_->maps[0];
  engine::RenderScene& render = engine_->Get<engine::RenderScene>();
  const engine::Transform* geometry = &engine_->FindObject("Geometry")->GetTransform();
  // The loop below pairs child i with box i, so the counts must agree first, and the builder has
  // to keep the order of the data.
  ASSERT_EQ(geometry->ChildCount(), static_cast<int>(map.boxes.size()));
  for (int i = 0; i < geometry->ChildCount(); ++i) {
    const engine::Transform* box = geometry->Child(i);
    const MapBox& data = map.boxes[static_cast<std::size_t>(i)];
    EXPECT_EQ(box->LocalScale(), engine::Vec3(1));  // physics and attached effects see no scale
    // Drawing hangs on a child that carries the box's size as its scale. Because the parent's
    // scale is 1, the child's scale in the world equals the size in the data.
    const engine::Transform* visual = box->Find(kVisualName);
    ASSERT_NE(visual, nullptr) << data.name;
    EXPECT_EQ(visual->LossyScale(), data.size) << data.name;
    const auto* r = visual->Object().GetComponent<engine::MeshRenderer>();
    ASSERT_NE(r, nullptr);
    // All boxes share one mesh and differ by scale and material, which is what lets them be drawn
    // in few batches.
    EXPECT_EQ(r->Mesh(), render.Meshes().Find(engine::kBoxMesh));
    // Repeats the fallback rule: a box tagged Metal or Wood keeps its own look, while one tagged
    // Untagged, for example, gets Concrete.
    const std::string want = data.tag == "Metal" || data.tag == "Wood" ? data.tag : "Concrete";
    ASSERT_NE(r->SharedMaterial(), nullptr) << data.name;
    EXPECT_EQ(r->SharedMaterial()->Name(), "surface/" + want) << data.name;
  }
  // The looks' textures and the GUI's images are there by name for a renderer.
  const engine::TextureLibrary& textures = engine_->Get<engine::TextureLibrary>();
  // Finding a name is not enough; the handle must differ from None, the value for a texture that
  // is not there.
  for (const char* name : {"surface/metal", "surface/wood", "surface/concrete", "skarnhold/button", "preview/Harbour"})
    EXPECT_NE(textures.Find(name), engine::TextureId::None) << name;
  // Follows the link one step further: the material's texture name has to resolve in the same
  // library.
  EXPECT_NE(render.Materials().Find("surface/Metal")->MainTextureId(textures), engine::TextureId::None);

  const engine::SceneLighting* lighting = render.Lighting();
  ASSERT_NE(lighting, nullptr);
  EXPECT_EQ(lighting->skyColor, map.look.sky);
  EXPECT_EQ(lighting->fog.enabled, map.look.fog);
  EXPECT_EQ(lighting->fog.end, map.look.fogEnd);
  engine_->Step(1.0 / 60);  // the map's objects start
  // Counted after the extra step, because the lights that are out at this hour are switched off by
  // objects that have to start first.
  ASSERT_EQ(render.LightCount(), 1u);  // the sun: the moon is down and the lamps are out in the afternoon

  // From the welcome camera: ground and walls drawn, few batches for many boxes, the sky as the
  // clear colour.
  engine::GameObject* eye = engine_->CreateObject("Eye");
  const engine::Transform* welcome = engine_->FindObject("_ReferencePoints")->GetTransform().Find("WelcomeCamera");
  // The new camera takes both place and direction from the welcome point, so the counts below
  // depend on where the map's data puts it.
  eye->GetTransform().SetPositionAndRotation(welcome->Position(), welcome->Rotation());
  eye->AddComponent<engine::Camera>();
  engine::RenderList list;
  render.BuildRenderList(list);
  ASSERT_EQ(list.views.size(), 1u);
  const engine::RenderView& v = list.views[0];
  EXPECT_EQ(v.clearColor, map.look.sky);
  // Half the boxes is a lower bound that leaves room for those outside the view. A map with 40
  // boxes would need at least 20 instances.
  EXPECT_GE(v.instances.size(), map.boxes.size() / 2);
  EXPECT_LE(v.opaque.size(), 4u);  // the three surfaces, and the lamps' heads
  EXPECT_TRUE(list.fog.enabled);
  // The light must also reach the render list, not just the scene's count checked earlier.
  ASSERT_EQ(list.lights.size(), 1u);
  EXPECT_EQ(list.lights[0].kind, engine::RenderLight::Kind::Directional);
  EXPECT_LT(list.lights[0].direction.y, 0);  // the sun shines down
  for (const auto& line : engine_->GetLog().Lines()) ADD_FAILURE() << "log: " << line.text;
}

TEST_F(InstalledGame, TheModelsMeshesAndMaterialsAreThereForRenderersToName) {
  Load(0);
  engine::RenderScene& render = engine_->Get<engine::RenderScene>();
  const engine::TextureLibrary& textures = engine_->Get<engine::TextureLibrary>();
  const engine::MeshId rifle = render.Meshes().Find("weapon/rifle");
  ASSERT_NE(rifle, engine::MeshId::None);
  // Compares the vertex counts of the registered mesh and its source, so an empty mesh registered
  // under the right name is caught.
  EXPECT_EQ(render.Meshes().Get(rifle)->vertices.size(), content_->models.FindMesh("weapon/rifle")->vertices.size());
  auto* r = engine_->CreateObject("Rifle")->AddComponent<engine::MeshRenderer>();
  r->SetMesh("weapon/rifle");
  // A soldier's material on a rifle is fine here: the point is that a renderer finds meshes and
  // materials by name, independently of each other.
  r->SetSharedMaterial("soldier/teamA");
  EXPECT_EQ(r->Mesh(), rifle);
  ASSERT_NE(r->SharedMaterial(), nullptr);
  EXPECT_NE(r->SharedMaterial()->MainTextureId(textures), engine::TextureId::None);
  EXPECT_EQ(render.Materials().Find("effect/muzzleFlash")->Mode(), engine::MaterialMode::Additive);
}

TEST_F(InstalledGame, ImpactTemplatesBurstAsBillboardsAndAreGoneAfterTheirLifetime) {
  Load(0);  // the menu camera looks along +z from z = -6
  engine::RenderScene& render = engine_->Get<engine::RenderScene>();
  // One list serves the whole loop. Each build has to replace the previous contents, or the check
  // for no billboards at the end of a round would fail.
  engine::RenderList list;
  for (const char* name : {"ConcreteParticles", "MetalParticles", "WoodParticles", "BloodParticles"}) {
    SCOPED_TRACE(name);
    const engine::ObjectTemplate* t = engine_->Templates().Find(name);
    ASSERT_NE(t, nullptr);
    // Spawned looking back along the surface normal of a wall facing the camera.
    engine::GameObject* o = engine_->Instantiate(*t, {0, 1.6f, 0}, engine::math::Euler(0, 180, 0));
    ASSERT_NE(o, nullptr);
    // The effect removes its own object, after which the raw pointer must not be used. The
    // reference can still be asked whether the object is alive.
    const engine::ObjectRef ref = o;
    const auto* burst = o->GetComponent<engine::ParticleBurst>();
    ASSERT_NE(burst, nullptr);
    // The burst needs a step before it has particles to draw.
    engine_->Step(1.0 / 60);
    render.BuildRenderList(list);
    ASSERT_EQ(list.views.size(), 1u);
    // At least half of the burst's count has to be in view, so a burst of 12 needs 6 billboards.
    EXPECT_GE(list.views[0].billboards.size(), static_cast<std::size_t>(burst->count) / 2);
    for (const engine::RenderBillboard& b : list.views[0].billboards)
      EXPECT_LE(b.position.z, 1e-4f);  // towards the camera
    // Turns the lifetime into steps and adds five to cover the fraction lost in the cast and the
    // removal itself: 0.5 seconds gives 30 + 5 = 35 steps. The burst is read before the engine
    // advances, while it still exists.
    engine_->Advance(static_cast<int>(burst->lifetime * 60) + 5, 1.0 / 60);
    EXPECT_FALSE(ref.Alive());
    render.BuildRenderList(list);
    EXPECT_TRUE(list.views[0].billboards.empty());
  }
  for (const auto& line : engine_->GetLog().Lines()) ADD_FAILURE() << "log: " << line.text;
}

TEST_F(InstalledGame, TheMenuAndTheRoomControllerBringTheirMainCameras) {
  Load(0);
  // The render scene belongs to the engine and not to the loaded scene, so this reference stays
  // good across the second load below.
  engine::RenderScene& render = engine_->Get<engine::RenderScene>();
  ASSERT_NE(render.MainCamera(), nullptr);
  EXPECT_EQ(render.MainCamera()->Object().Name(), "MenuCamera");
  EXPECT_EQ(render.MainCamera()->clearMode, engine::ClearMode::Sky);  // the backdrop's sky
  // Level entry puts the round controller at the map's welcome camera point: the menu's camera went
  // with its scene, the round controller's welcome camera took over.
  Load(1);
  ASSERT_NE(render.MainCamera(), nullptr);
  EXPECT_EQ(render.MainCamera()->Object().Name(), "WelcomeCamera");
  // A single camera after the change shows that the menu's camera is gone and not merely
  // outranked.
  EXPECT_EQ(render.Cameras().size(), 1u);
  EXPECT_EQ(render.MainCamera()->GetTransform().Position(), content_->maps[0].welcomeCamera.position);
  // Switched off with its object while a soldier lives.
  render.MainCamera()->Object().SetActive(false);
  // With its object inactive the camera no longer counts, and with no other to take over the
  // result is null, which callers have to expect.
  EXPECT_EQ(render.MainCamera(), nullptr);
}

TEST_F(InstalledGame, LoadingAnotherMapReplacesTheFirst) {
  Load(1);
  // Shows that the ramp was there to begin with; without this, its absence after the second load
  // would prove nothing.
  ASSERT_NE(engine_->FindObject("DockRamp"), nullptr);
  Load(2);
  EXPECT_EQ(engine_->FindObject("DockRamp"), nullptr);
  // Something from the second map has to be present, so that a load which merely cleared the scene
  // does not pass.
  EXPECT_NE(engine_->FindObject("Furnace"), nullptr);
  EXPECT_EQ(engine_->FindObjectsWithTag("Metal").empty(), false);
}

}  // namespace
}  // namespace content
