/*
 * Puts simulated peers into one room and gives the tests handles to drive and read them. Join sets
 * up a new engine, connects it, loads the map and steps the rig until that engine's round
 * controller reports its setup done. The other helpers take the engine Join returned and go
 * through its GUI, input or network client. Time moves only when the rig is stepped, so a test has
 * to run some frames between a write on one peer and a read on another.
 */
#include "room_fixture.h"

#include "content/content_loader.h"
#include "content/object_reader.h"
#include "engine/core/data.h"
#include "engine/gui/gui_automation.h"
#include "game/match/level_entry.h"
#include "game/settings/game_settings.h"
#include "game/settings/properties.h"
#include "game/windows/room_components.h"
#include "net/package/network_identity.h"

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

// Registers the template under the name inside the JSON, not the file name. The ASSERT macros
// return from this function only: after a failure Join goes on without the template, with the test
// already marked as failed.
void AddTemplate(engine::Engine& e, const std::string& file) {
  std::string text, error;
  const std::string path = content::DefaultContentDirectory() + "/templates/" + file;
  ASSERT_TRUE(content::ReadTextFile(path, text, &error)) << error;
  auto data = engine::Data::Parse(text, &error);
  ASSERT_TRUE(data) << path << ": " << error;
  auto spec = content::ReadObject(*data, path, nullptr, &error);
  ASSERT_TRUE(spec) << error;
  e.Templates().Add(engine::ObjectTemplate{spec->name, *spec});
}

engine::GameObject* Point(engine::Engine& e, const std::string& name, engine::Transform& parent, engine::Vec3 at) {
  engine::GameObject* o = e.CreateObject(name, &parent);
  o->GetTransform().SetPosition(at);
  return o;
}

void BuildMap(engine::Engine& e, const RoomSpec& spec) {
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
  // Two spawns stand at x = -6 and -2, at z = 29; team B's row has the same x positions at z =
  // -29.
  for (int i = 0; i < spec.teamASpawns; ++i) Point(e, "TeamASpawn" + std::to_string(i), spawns, {-6.0f + 4 * i, 0, 29});
  // Contains the team A prefix without starting with it: a lookup by substring would take this
  // point for a team A spawn, one by prefix would not.
  Point(e, "OldTeamASpawn", spawns, {0, 0, 0});
  for (int i = 0; i < spec.teamBSpawns; ++i)
    Point(e, "TeamBSpawn" + std::to_string(i), spawns, {-6.0f + 4 * i, 0, -29});
}

}  // namespace

engine::Engine& RoomFixture::Join(const std::string& name, const RoomSpec& spec) {
  engine::Engine& peer = rig_.AddPeer([&](engine::Engine& e) {
    Settings(e);
    e.Get<engine::Gui>();
    RegisterRoomComponents(e.Types());
    AddTemplate(e, "room_controller.json");
    AddTemplate(e, "soldier.json");
    AddTemplate(e, "buy_spot.json");
    e.Scenes().Add({"Menu", [](engine::Engine&) {}});
    // Captures spec by value because the engine keeps this builder, while spec may be a temporary
    // default argument that is gone once Join has returned.
    e.Scenes().Add({"TestMap", [spec](engine::Engine& en) { BuildMap(en, spec); }});
    e.GetDisplay().SetScreenSize(1280, 720);
  });
  net::RoomOptions options;
  options.maxPlayers = 8;
  options.properties.Set(props::kMapName, net::Value("TestMap"));
  options.properties.Set(props::kGameMode, net::Value(spec.mode));
  options.properties.Set(props::kRoundDuration, net::Value(spec.roundDuration));
  // The default of -1 leaves the key out of the room instead of storing a negative limit.
  if (spec.killLimit > 0) options.properties.Set(props::kKillLimit, net::Value(spec.killLimit));
  rig_.ConnectAndJoin(peer, name, kRoomName, options);
  // As the connect menu does once the room is joined.
  Net(peer).PauseMessages();
  engine::GameObject* menu = peer.CreateObject("ConnectMenu");
  menu->AddComponent<MenuStandIn>();
  // The menu object has to survive the load: its OnSceneLoaded runs level entry, and without it
  // the wait below would run out.
  peer.KeepAcrossLoads(menu);
  peer.LoadScene("TestMap");
  const bool ready = RunUntil([&] {
    RoomController* rc = CurrentRoomController(peer);
    return rc != nullptr && rc->doneSetup;
  });
  // EXPECT, because ASSERT cannot be used in a function that returns a value; a peer that timed
  // out is still returned.
  EXPECT_TRUE(ready) << name << " did not finish entering the room";
  return peer;
}

void RoomFixture::Leave(engine::Engine& peer) {
  Net(peer).LeaveRoom();
  RunUntil([&] { return !Net(peer).InRoom(); });
}

RoomController& RoomFixture::Rc(engine::Engine& peer) {
  RoomController* rc = CurrentRoomController(peer);
  if (rc == nullptr) throw std::runtime_error("no round controller");
  return *rc;
}

bool RoomFixture::Shows(engine::Engine& peer, std::string_view label) {
  return engine::gui_automation::Find(peer.Get<engine::Gui>(), label) != nullptr;
}

// False for a missing control as well as for a disabled one; Shows tells the two apart.
bool RoomFixture::Enabled(engine::Engine& peer, std::string_view label) {
  const engine::GuiDrawCommand* c = engine::gui_automation::Find(peer.Get<engine::Gui>(), label);
  return c != nullptr && c->enabled;
}

void RoomFixture::Press(engine::Engine& peer, std::string_view label) {
  EXPECT_TRUE(engine::gui_automation::PressButton(peer.Get<engine::Gui>(), label)) << "no control \"" << label << "\"";
  Run(2 * kFrame);
}

void RoomFixture::TapKey(engine::Engine& peer, engine::Key key) {
  peer.GetInput().TapKey(key);
  Run(kFrame);
}

// The fallback covers both a peer outside the room and a missing key. Its default of -99 keeps a
// missing score from passing for a real 0.
int RoomFixture::RoomInt(engine::Engine& peer, std::string_view key, int fallback) {
  const net::RoomState* room = Net(peer).CurrentRoom();
  return room != nullptr ? room->properties.GetInt(key, fallback) : fallback;
}

int RoomFixture::PlayerInt(engine::Engine& peer, std::int32_t actor, std::string_view key, int fallback) {
  const net::Player* p = Net(peer).FindPlayer(actor);
  return p != nullptr ? p->properties.GetInt(key, fallback) : fallback;
}

void RoomFixture::SetPlayerInt(engine::Engine& master, std::int32_t actor, std::string_view key, int value) {
  Net(master).SetPlayerProperties(actor, net::Table{{std::string(key), net::Value(value)}});
}

int RoomFixture::Soldiers(engine::Engine& peer) {
  int n = 0;
  for (const auto* id : peer.FindObjectsOfType<net::NetworkIdentity>())
    if (id->TemplateName() == "Soldier") ++n;
  return n;
}

}  // namespace game::testing
