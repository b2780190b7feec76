#include "testing/match/room_setup.h"

#include <stdexcept>
#include <string>

#include "content/animation_reader.h"
#include "content/component_types.h"
#include "content/content_loader.h"
#include "content/creation_rules_reader.h"
#include "content/object_reader.h"
#include "engine/anim/animation_system.h"
#include "engine/core/data.h"
#include "engine/core/engine.h"
#include "engine/install/engine_modules.h"
#include "engine/physics/collider.h"
#include "game/match/game_modules.h"
#include "game/match/level_entry.h"
#include "game/settings/game_settings.h"
#include "net/package/network_client.h"
#include "testing/match/room_spec.h"

namespace game::testing {
namespace {

// Stands in for the connect menu: it pauses nothing itself, but runs level entry when the map
// has loaded, as the connect menu does.
class MenuStandIn : public engine::Behaviour<MenuStandIn> {
 public:
  void OnSceneLoaded(int buildIndex) override {
    EnterLevel(GetEngine(), buildIndex, {"RoomController", "BuySpot"}, Object());
  }
};

void AddTemplate(engine::Engine& e, const std::string& file) {
  std::string text, error;
  const std::string path = e.GetPlatform().assetRoot + "/templates/" + file;
  if (!content::ReadTextFile(path, text, &error)) throw std::runtime_error(error);
  auto data = engine::Data::Parse(text, &error);
  // The parser is given only the text, so the path is put in front of its message here.
  if (!data) throw std::runtime_error(path + ": " + error);
  auto spec = content::ReadObject(*data, path, nullptr, &error);
  if (!spec) throw std::runtime_error(error);
  // Registered under the name read from the file's content, not under the file name.
  e.Templates().Add(engine::ObjectTemplate{spec->name, *spec});
}

engine::GameObject* Point(engine::Engine& e, const std::string& name, engine::Transform& parent, engine::Vec3 at) {
  engine::GameObject* o = e.CreateObject(name, &parent);
  o->GetTransform().SetPosition(at);
  return o;
}

void BuildMap(engine::Engine& e, const RoomSpec& spec) {
  // The ground the soldiers stand and walk on, its top at height 0.
  engine::GameObject* ground = e.CreateObject("Ground");
  // The box is 1 high and centred at -0.5, so it spans -1 to 0. At 100 wide and deep it reaches 50
  // each way, past the spawn rows at z = 29 and -29.
  ground->GetTransform().SetPosition({0, -0.5f, 0});
  ground->AddComponent<engine::BoxCollider>()->SetSize({100, 1, 100});
  engine::GameObject* root = e.CreateObject("_ReferencePoints");
  engine::Transform& r = root->GetTransform();
  engine::GameObject* camera = Point(e, "WelcomeCamera", r, {0, 8, -30});
  camera->GetTransform().SetEulerAngles({20, 0, 0});
  engine::Transform& buy = e.CreateObject("BuySpots", &r)->GetTransform();
  Point(e, "BuySpotNorth", buy, {0, 0, 28});
  Point(e, "BuySpotSouth", buy, {0, 0, -28});
  engine::Transform& ladders = e.CreateObject("Ladders", &r)->GetTransform();
  Point(e, "Ladder", ladders, {12, 2.5f, 26});
  engine::Transform& spawns = e.CreateObject("SpawnPoints", &r)->GetTransform();
  Point(e, "SpawnMarker", spawns, {0, 0, 0});
  // Spawns stand 4 apart from x = -6, so four of them are at -6, -2, 2 and 6. With i = 14 the x is
  // 50, the edge of the ground.
  for (int i = 0; i < spec.teamASpawns; ++i) Point(e, "TeamASpawn" + std::to_string(i), spawns, {-6.0f + 4 * i, 0, 29});
  Point(e, "OldTeamASpawn", spawns, {0, 0, 0});
  for (int i = 0; i < spec.teamBSpawns; ++i)
    Point(e, "TeamBSpawn" + std::to_string(i), spawns, {-6.0f + 4 * i, 0, -29});
}

}  // namespace

void InstallRoomPeer(engine::Engine& e, const RoomSpec& spec) {
  // Modules come first, because the animation system and network client fetched below must already
  // be installed.
  engine::InstallEngineModules(e);
  InstallGameModules(e);
  content::RegisterComponentTypes(e.Types());
  std::string error;
  // The clips the soldier's body and weapons name.
  if (!content::AddAnimationsFile(e.Get<engine::AnimationSystem>().Clips(),
                                  e.GetPlatform().assetRoot + "/animations.json", &error))
    throw std::runtime_error(error);
  if (!content::AddCreationRulesFile(e.Get<net::NetworkClient>(), e.GetPlatform().assetRoot + "/networked.json",
                                     &error))
    throw std::runtime_error(error);
  AddTemplate(e, "room_controller.json");
  AddTemplate(e, "soldier.json");
  // What the soldiers' shots leave where they hit.
  for (const char* impact : {"concrete", "metal", "wood", "blood"})
    AddTemplate(e, std::string(impact) + "_particles.json");
  AddTemplate(e, "buy_spot.json");
  e.Scenes().Add({"Menu", [](engine::Engine&) {}});
  // Captures spec by value: the map is built in a later frame, when the caller's spec may be gone.
  e.Scenes().Add({"TestMap", [spec](engine::Engine& en) { BuildMap(en, spec); }});
  e.GetDisplay().SetScreenSize(1280, 720);
}

void EnterRoomMap(engine::Engine& peer) {
  // Pausing before the load keeps room messages from being handled while the map and its round
  // controller do not exist yet.
  peer.Get<net::NetworkClient>().PauseMessages();
  engine::GameObject* menu = peer.CreateObject("ConnectMenu");
  menu->AddComponent<MenuStandIn>();
  // Has to come before LoadScene: an object that is not kept goes with the old scene, and level
  // entry would then not run.
  peer.KeepAcrossLoads(menu);
  peer.LoadScene("TestMap");
}

}  // namespace game::testing
