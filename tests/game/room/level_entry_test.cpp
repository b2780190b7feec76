// Level entry on its own: what it finds by name, and where it stops when the map lacks a part.
#include "game/match/level_entry.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "game/match/game_modules.h"
#include "game/match/match_types.h"
#include "game/match/room_controller.h"
#include "game/player/ladder_script.h"
#include "game/settings/game_settings.h"
#include "game/windows/window_types.h"
#include "net/package/client_modules.h"

namespace game {
namespace {

class LevelEntryTest : public ::testing::Test {
 protected:
  // Prepares all that level entry needs except the map: the modules, the registered types, the two
  // templates it creates objects from by name, and a menu object for it to remove. Each test adds
  // its own map, complete or not.
  LevelEntryTest() {
    net::InstallClientModules(e);
    InstallGameModules(e);
    RegisterMatchTypes(e.Types());
    RegisterWindowTypes(e.Types());
    engine::ObjectTemplate rc{"RoomController", {}};
    rc.root.name = "RoomController";
    rc.root.components.push_back({"RoomController", true, engine::Data(engine::Data::Table{})});
    e.Templates().Add(rc);
    engine::ObjectTemplate spot{"BuySpot", {}};
    spot.root.name = "BuySpot";
    e.Templates().Add(spot);
    menu = e.CreateObject("ConnectMenu");
  }
  engine::Transform& Group(engine::GameObject* root, const char* name) {
    return e.CreateObject(name, &root->GetTransform())->GetTransform();
  }
  // A map with `parts` of the four groups, in the order level entry needs them.
  engine::GameObject* Map(int parts) {
    // The root and its camera are there for any number of parts, so Map(1) has no group at all and
    // Map(3) lacks only the spawn points. The camera's odd position lets a test recognise it
    // later.
    engine::GameObject* root = e.CreateObject("_ReferencePoints");
    engine::GameObject* camera = e.CreateObject("WelcomeCamera", &root->GetTransform());
    camera->GetTransform().SetPosition({1, 2, 3});
    if (parts >= 2) {
      engine::Transform& buy = Group(root, "BuySpots");
      for (int i = 0; i < 3; ++i)
        e.CreateObject("Spot" + std::to_string(i), &buy)->GetTransform().SetPosition({float(i), 0, 0});
    }
    if (parts >= 3) e.CreateObject("Ladder", &Group(root, "Ladders"));
    if (parts >= 4) {
      engine::Transform& s = Group(root, "SpawnPoints");
      // A point belongs to a team when its name starts with "TeamASpawn" or "TeamBSpawn", in that
      // exact case. "XTeamASpawn" and "teamBSpawn" are there to be left out.
      for (const char* n : {"TeamBSpawnFar", "TeamASpawn1", "XTeamASpawn", "TeamASpawn2", "teamBSpawn", "TeamBSpawn"})
        e.CreateObject(n, &s);
    }
    return root;
  }
  std::vector<std::string> Names(const std::vector<engine::ObjectRef>& points) {
    std::vector<std::string> out;
    for (const auto& p : points) out.push_back(p->Name());
    return out;
  }
  engine::Engine e;
  engine::GameObject* menu = nullptr;
};

TEST_F(LevelEntryTest, SetsTheMapUpAndRemovesTheMenu) {
  Map(4);
  const LevelEntryResult r = EnterLevel(e, 1, {"RoomController", "BuySpot"}, *menu);
  ASSERT_TRUE(r.complete) << r.missing;
  ASSERT_NE(r.roomController, nullptr);
  // The room controller is placed where the welcome camera stands.
  EXPECT_EQ(r.roomController->GetTransform().Position(), engine::Vec3(1, 2, 3));
  EXPECT_EQ(r.buySpots, 3);
  EXPECT_EQ(r.ladders, 1) << "a ladder is climbable whatever types the templates registered";
  EXPECT_NE(e.FindObject("_ReferencePoints/Ladders/Ladder")->GetComponent<LadderScript>(), nullptr);
  using V = std::vector<std::string>;
  // Points keep the order they have in the map and are not sorted: "TeamBSpawnFar" stays ahead of
  // "TeamBSpawn".
  EXPECT_EQ(Names(r.roomController->Life().teamASpawnPoints()), (V{"TeamASpawn1", "TeamASpawn2"}));
  EXPECT_EQ(Names(r.roomController->Life().teamBSpawnPoints()), (V{"TeamBSpawnFar", "TeamBSpawn"}));
  // The menu is only marked for removal at this point, so the pointer can still be read.
  EXPECT_TRUE(menu->DestroyRequested());
  int spots = 0;
  // Adds 1 for each root object made from the template. The map's own markers are named "Spot0"
  // and so on and sit below a group, so they are not counted.
  for (engine::GameObject* root : e.Roots()) spots += root->Name() == "BuySpot";
  EXPECT_EQ(spots, 3);
}

TEST_F(LevelEntryTest, MenuSceneCreatesNothing) {
  Map(4);
  const std::size_t before = e.ObjectCount();
  // Scene 0 is the menu. The map is complete here, so the scene number alone has to stop the
  // entry.
  const LevelEntryResult r = EnterLevel(e, 0, {"RoomController", "BuySpot"}, *menu);
  EXPECT_FALSE(r.complete);
  EXPECT_EQ(e.ObjectCount(), before);
  EXPECT_FALSE(menu->DestroyRequested());
}

TEST_F(LevelEntryTest, StopsAtTheFirstMissingPartAndKeepsTheMenu) {
  struct Case {
    int parts;
    const char* missing;
    bool controller;
  };
  // The controller is expected in all three cases because it is made before the groups are looked
  // up.
  for (const Case& c : {Case{1, "BuySpots", true}, Case{2, "Ladders", true}, Case{3, "SpawnPoints", true}}) {
    engine::GameObject* map = Map(c.parts);
    const LevelEntryResult r = EnterLevel(e, 1, {"RoomController", "BuySpot"}, *menu);
    EXPECT_FALSE(r.complete) << c.missing;
    EXPECT_EQ(r.missing, c.missing);
    EXPECT_EQ(r.roomController != nullptr, c.controller);
    EXPECT_FALSE(menu->DestroyRequested());
    // Both are destroyed at once, so the next round finds its own map by name and not this one,
    // and the last call below finds none.
    e.DestroyImmediate(map);
    if (r.roomController) e.DestroyImmediate(&r.roomController->Object());
  }
  const LevelEntryResult none = EnterLevel(e, 1, {"RoomController", "BuySpot"}, *menu);
  EXPECT_EQ(none.missing, "_ReferencePoints");
  EXPECT_TRUE(e.GetLog().Contains("Level entry stopped: the map has no \"_ReferencePoints\""));
}

}  // namespace
}  // namespace game
