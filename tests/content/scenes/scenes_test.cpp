#include <gtest/gtest.h>

#include "content/component_types.h"
#include "content/content_loader.h"
#include "content/install.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/match/connect_menu.h"
#include "game/windows/options_settings.h"
#include "game/windows/setup_gui_styles.h"

namespace content {
namespace {

class InstalledGame : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ComponentTypes types;
    RegisterComponentTypes(types);
    std::string error;
    content_ = LoadContent(DefaultContentDirectory(), &types, &error);
    ASSERT_NE(content_, nullptr) << error;
    engine::EngineOptions options;
    options.echoLog = false;
    engine_ = std::make_unique<engine::Engine>(options);
    Install(*engine_, content_);
  }
  void Load(int index) {
    engine_->LoadScene(index);
    engine_->Step(1.0 / 60);
  }
  std::shared_ptr<const GameContent> content_;
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(InstalledGame, ScenesAreTheMenuThenTheMaps) {
  const engine::SceneList& scenes = engine_->Scenes();
  ASSERT_EQ(scenes.Count(), 1 + static_cast<int>(content_->maps.size()));
  EXPECT_EQ(scenes.ByIndex(0)->name, "Menu");
  EXPECT_EQ(scenes.IndexOf("Harbour"), 1);
  EXPECT_EQ(scenes.IndexOf("Foundry"), 2);
  EXPECT_EQ(engine_->GetDisplay().QualityNames().size(), 6u);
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
  EXPECT_EQ(options->cm.Get(), cm);
  EXPECT_EQ(cm->optionsWindow.Get(), options);
  EXPECT_FALSE(options->Enabled());
  ASSERT_EQ(cm->availableMaps.size(), 2u);
  EXPECT_EQ(cm->availableMaps[1].mapName, "Foundry");
  EXPECT_EQ(cm->availableMaps[1].mapPreview, "preview/Foundry");
  EXPECT_EQ(cm->roomControllerPrefab, "RoomController");
  for (const auto& line : engine_->GetLog().Lines()) ADD_FAILURE() << "log: " << line.text;
}

TEST_F(InstalledGame, AMapHasItsReferencePointsAndSolidGeometry) {
  Load(1);
  const MapData& map = content_->maps[0];
  engine::GameObject* points = engine_->FindObject("_ReferencePoints");
  ASSERT_NE(points, nullptr);
  engine::Transform& root = points->GetTransform();
  ASSERT_NE(root.Find("WelcomeCamera"), nullptr);
  EXPECT_EQ(root.Find("WelcomeCamera")->Position(), map.welcomeCamera.position);
  ASSERT_NE(root.Find("BuySpots"), nullptr);
  EXPECT_EQ(root.Find("BuySpots")->ChildCount(), static_cast<int>(map.buySpots.size()));
  ASSERT_NE(root.Find("SpawnPoints"), nullptr);
  EXPECT_EQ(root.Find("SpawnPoints")->Child(4)->Object().Name(), map.spawnPoints[4].name);
  engine::Transform* ladders = root.Find("Ladders");
  ASSERT_NE(ladders, nullptr);
  ASSERT_EQ(ladders->ChildCount(), static_cast<int>(map.ladders.size()));
  ASSERT_NE(ladders->Child(0)->Object().GetComponent<engine::BoxCollider>(), nullptr);

  engine::GameObject* crate = engine_->FindObject("CrateStack1");
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->Tag(), "Wood");
  ASSERT_NE(crate->GetComponent<engine::BoxCollider>(), nullptr);
  EXPECT_EQ(crate->GetComponent<engine::BoxCollider>()->Size(), engine::Vec3(1.2f, 1.2f, 1.2f));

  // A ray straight down lands on the ramp halfway up: 1 unit high at its middle.
  engine::Physics& physics = engine_->Get<engine::Physics>();
  engine::RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({-26, 10, -14}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
  EXPECT_EQ(hit.collider->Object().Name(), "DockRamp");
  ASSERT_TRUE(physics.Raycast({30, 10, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);  // the ground
}

TEST_F(InstalledGame, LoadingAnotherMapReplacesTheFirst) {
  Load(1);
  ASSERT_NE(engine_->FindObject("DockRamp"), nullptr);
  Load(2);
  EXPECT_EQ(engine_->FindObject("DockRamp"), nullptr);
  EXPECT_NE(engine_->FindObject("Furnace"), nullptr);
  EXPECT_EQ(engine_->FindObjectsWithTag("Metal").empty(), false);
}

}  // namespace
}  // namespace content
