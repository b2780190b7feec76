/*
 * Builds the engine and the small map that soldier tests run on, and makes soldiers in it. The
 * constructor installs the modules, registers the component types and reads the soldier's JSON
 * once into a shared template. Spawn then instantiates an edited copy of that template and gathers
 * plain pointers into the new object. Nothing moves until a test steps the engine through Run or
 * Frames, and a soldier has ground under it once Floor or Box has made some.
 */
#include "tests/game/player/soldier_fixture.h"

#include "content/animation_reader.h"
#include "content/component_types.h"
#include "content/content_loader.h"
#include "content/object_reader.h"
#include "engine/anim/animation_system.h"
#include "engine/core/data.h"
#include "engine/install/engine_modules.h"
#include "engine/math/mathf.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "game/match/game_modules.h"
#include "game/player/fps_controller.h"
#include "game/player/fps_mouse_look.h"
#include "game/player/fps_weapon_sway.h"
#include "game/player/ladder_script.h"
#include "game/player/soldier_damage.h"
#include "game/settings/game_settings.h"
#include "net/package/client_modules.h"
#include "platform/host/host_platform.h"

namespace game {

engine::Vec3 SoldierParts::Position() const { return root->GetTransform().Position(); }

SoldierTest::SoldierTest()
    : engine(engine::EngineOptions{.seed = 7, .platform = platform::HostFiles(), .echoLog = false}) {
  engine::InstallEngineModules(engine);
  net::InstallClientModules(engine);
  InstallGameModules(engine);
  // ReadObject below is handed this type registry, so the registration has to come before the
  // template is read.
  content::RegisterComponentTypes(engine.Types());
  std::string text, error;
  // The clips the template's body and weapons name.
  EXPECT_TRUE(content::AddAnimationsFile(engine.Get<engine::AnimationSystem>().Clips(),
                                         engine.GetPlatform().assetRoot + "/animations.json", &error))
      << error;
  const std::string path = engine.GetPlatform().assetRoot + "/templates/soldier.json";
  EXPECT_TRUE(content::ReadTextFile(path, text, &error)) << error;
  const std::optional<engine::Data> data = engine::Data::Parse(text, &error);
  EXPECT_TRUE(data.has_value()) << error;
  // EXPECT_TRUE records a failure without leaving the constructor, so this return is what prevents
  // dereferencing an empty optional. The template then stays default-built.
  if (!data) return;
  std::optional<engine::ObjectSpec> spec = content::ReadObject(*data, path, &engine.Types(), &error);
  EXPECT_TRUE(spec.has_value()) << error;
  // Braced initialisers run left to right, so the name is copied before the spec is moved from.
  if (spec) soldierTemplate = engine::ObjectTemplate{spec->name, std::move(*spec)};
}

GameSettings& SoldierTest::Settings() { return game::Settings(engine); }

engine::GameObject* SoldierTest::Box(engine::Vec3 position, engine::Vec3 size, engine::Vec3 eulerAngles) {
  engine::GameObject* box = engine.CreateObject("Box");
  box->GetTransform().SetPosition(position);
  box->GetTransform().SetEulerAngles(eulerAngles);
  box->AddComponent<engine::BoxCollider>()->SetSize(size);
  return box;
}

engine::GameObject* SoldierTest::Ladder(engine::Vec3 position, engine::Vec3 size, engine::Vec3 eulerAngles) {
  engine::GameObject* ladder = Box(position, size, eulerAngles);
  ladder->AddComponent<LadderScript>();
  return ladder;
}

// The centre at -0.5 plus half the height of 1 puts the top at 0. The sides reach 100 units each
// way, which covers the probe that RestHeight drops at -90, -90.
void SoldierTest::Floor() { Box({0, -0.5f, 0}, {200, 1, 200}); }

SoldierParts SoldierTest::Spawn(engine::Vec3 position, float yaw, float slopeLimit, Copy copy) {
  // Edits go to a copy, so one test soldier's slope limit or identity does not carry over to the
  // next Spawn.
  engine::ObjectTemplate tmpl = soldierTemplate;
  if (copy == Copy::OtherPeers) tmpl.root.components.push_back(engine::ComponentSpec{.type = "NetworkIdentity"});
  // A negative limit, the default, keeps the template's value, while 0 is a real limit and is
  // written.
  if (slopeLimit >= 0)
    for (engine::ComponentSpec& c : tmpl.root.components)
      if (c.type == "CharacterController") c.fields.Set("slopeLimit", engine::Data(static_cast<double>(slopeLimit)));
  SoldierParts s;
  s.root = engine.Instantiate(tmpl, position, engine::math::Euler(0, yaw, 0));
  // The remaining pointers stay null here, as they do for a part or child path that is not found.
  if (s.root == nullptr) return s;
  s.controller = s.root->GetComponent<FPSController>();
  s.capsule = s.root->GetComponent<engine::CharacterController>();
  s.damage = s.root->GetComponent<SoldierDamage>();
  s.yaw = s.root->GetComponent<FPSMouseLook>();
  if (engine::Transform* camera = s.root->GetTransform().Find("FirstPersonView/PlayerCamera")) {
    s.camera = &camera->Object();
    // The same component type serves both axes: the one on the root is kept as yaw, the one on the
    // camera as pitch.
    s.pitch = s.camera->GetComponent<FPSMouseLook>();
  }
  if (engine::Transform* view = s.root->GetTransform().Find("FirstPersonView"))
    s.sway = view->Object().GetComponent<FPSWeaponSway>();
  if (engine::Transform* pivot = s.root->GetTransform().Find("FirstPersonView/PlayerCamera/SwayPivot"))
    s.swayPivot = &pivot->Object();
  return s;
}

// Measures the height by letting a probe soldier settle for one second, so Floor must be called
// first. That second also passes for everything else in the engine. The probe is destroyed at once
// and is gone before the caller continues.
float SoldierTest::RestHeight() {
  SoldierParts probe = Spawn({-90, 0.5f, -90});
  Run(1);
  const float height = probe.Position().y;
  engine.DestroyImmediate(probe.root);
  return height;
}

}  // namespace game
