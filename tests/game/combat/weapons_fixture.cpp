/*
 * Builds the small world the weapon tests run in: a soldier carrying a camera and two weapon
 * holders, and an inventory that starts without weapons. A test first adds its weapons, each as a
 * first-person and third-person pair with one shared inventory entry, then wires the inventory and
 * steps the clock. Boxes give the shots something to meet, and impacts are counted as children of
 * the box that was hit.
 */
#include "tests/game/combat/weapons_fixture.h"

#include "engine/audio/audio_source.h"
#include "engine/core/object_template.h"
#include "engine/install/engine_modules.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "game/combat/fps_weapon.h"
#include "game/combat/player_weapons.h"
#include "game/match/game_modules.h"
#include "game/settings/game_settings.h"

namespace game {
namespace {

// Returns the inventory's own list, so that AddWeapon's entry lands in it and not in a copy. Any
// number other than the first two sections means the special weapons.
std::vector<WeaponSet>& Section(PlayerWeapons& weapons, int section) {
  return section == kPrimarySection     ? weapons.primaryWeapons
         : section == kSecondarySection ? weapons.secondaryWeapons
                                        : weapons.specialWeapons;
}

}  // namespace

WeaponsTest::WeaponsTest() {
  engine.GetLog().SetEcho(false);  // the weapons built here have no animation player, and say so
  engine::InstallEngineModules(engine);
  InstallGameModules(engine);
  // The inventory refers to its effects by name, so these names must match the particle names set
  // on it below. Each template is a bare named object, which is all that ImpactsOn needs.
  for (const char* effect : {"Concrete", "Metal", "Wood", "Blood"}) {
    engine::ObjectTemplate t;
    t.name = effect;
    t.root.name = effect;
    engine.Templates().Add(t);
  }
  soldier = engine.CreateObject("Soldier");
  soldier->SetTag("Player");
  soldier->SetLayer(2);
  camera = engine.CreateObject("PlayerCamera", &soldier->GetTransform());
  camera->GetTransform().SetLocalPosition({0, 1.6f, 0});
  camera->AddComponent<engine::Camera>();
  firstPersonHolder = engine.CreateObject("FirstPersonWeapons", &camera->GetTransform());
  firstPersonHolder->GetTransform().SetLocalPosition({0.1f, -0.1f, 0.2f});
  auto* firstSource = firstPersonHolder->AddComponent<engine::AudioSource>();
  firstSource->playOnAwake = false;
  thirdPersonHolder = engine.CreateObject("Hand", &soldier->GetTransform());
  thirdPersonHolder->GetTransform().SetLocalPosition({0.3f, 1.3f, 0.3f});
  auto* thirdSource = thirdPersonHolder->AddComponent<engine::AudioSource>();
  thirdSource->playOnAwake = false;

  weapons = engine.CreateObject("PlayerWeapons", &soldier->GetTransform())->AddComponent<PlayerWeapons>();
  weapons->playerCamera = engine::ObjectRef(camera);
  weapons->firstPersonAudioSource = engine::Ref<engine::AudioSource>(firstSource);
  weapons->thirdPersonAudioSource = engine::Ref<engine::AudioSource>(thirdSource);
  weapons->concreteParticles = "Concrete";
  weapons->metalParticles = "Metal";
  weapons->woodParticles = "Wood";
  weapons->bloodParticles = "Blood";
}

GameSettings& WeaponsTest::Settings() { return game::Settings(engine); }

// Entries keep the order of the calls, which decides their index within the section. The
// first-person weapon is returned; its third-person partner has the same name, so tests of remote
// copies can recognise it that way.
FPSWeapon* WeaponsTest::AddWeapon(int section, const WeaponSpec& spec) {
  auto* first = engine.CreateObject(spec.name, &firstPersonHolder->GetTransform())->AddComponent<FPSWeapon>();
  auto* third = engine.CreateObject(spec.name, &thirdPersonHolder->GetTransform())->AddComponent<FPSWeapon>();
  WeaponSet entry;
  entry.firstPersonWeapon = engine::Ref<FPSWeapon>(first);
  entry.thirdPersonWeapon = engine::Ref<FPSWeapon>(third);
  entry.fireType = spec.fireType;
  entry.bulletsPerClip = spec.clip;
  entry.reserveBullets = spec.reserve;
  entry.fireRate = spec.fireRate;
  entry.reloadTime = spec.reloadTime;
  entry.timeToDeploy = spec.timeToDeploy;
  entry.aimType = spec.aimType;
  entry.aimFOV = spec.aimFOV;
  entry.scopeTexture = spec.scopeTexture;
  Section(*weapons, section).push_back(entry);
  return first;
}

// For a remote copy the component stays disabled, so its input step does not run and the test
// calls the remote methods itself. For the local soldier the one frame is enough to draw the first
// weapon.
void WeaponsTest::Wire(bool local) {
  weapons->QuickSetup(local);
  weapons->SetEnabled(local);
  Frames(1);
}

// Waits the deploy time plus a margin, 0.15 s with the default of 0.1. The result is whatever is
// in hand after the request, null if nothing is.
FPSWeapon* WeaponsTest::Draw(int section) {
  weapons->GetWeaponToSelect(section);
  FPSWeapon* weapon = weapons->currentSelectedWeapon.Get();
  if (weapon != nullptr && weapon->wSettings() != nullptr) Run(weapon->wSettings()->timeToDeploy + 0.05);
  return weapon;
}

engine::GameObject* WeaponsTest::Box(engine::Vec3 position, engine::Vec3 size, const std::string& tag, bool trigger) {
  engine::GameObject* box = engine.CreateObject("Box");
  box->SetTag(tag);
  box->GetTransform().SetPosition(position);
  auto* collider = box->AddComponent<engine::BoxCollider>();
  collider->SetSize(size);
  collider->SetTrigger(trigger);
  return box;
}

// Looks at direct children only. An effect whose destruction has been requested may still hang in
// the hierarchy, so it is left out.
int WeaponsTest::ImpactsOn(const engine::GameObject& object, const std::string& effect) const {
  int count = 0;
  const engine::Transform& t = object.GetTransform();
  for (int i = 0; i < t.ChildCount(); ++i)
    if (t.Child(i)->Object().Name() == effect && !t.Child(i)->Object().DestroyRequested()) ++count;
  return count;
}

}  // namespace game
