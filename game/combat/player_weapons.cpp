/*
 * Turns the local player's input into weapon switches, reloads, shots and aim, and lets a remote
 * copy repeat switches and shots. QuickSetup comes first: it numbers the entries, puts their
 * weapons away and notes where the view models rest; until then Update leaves the weapons alone.
 * Local and remote switches both go through SwitchWeapon, which swaps the active object, ends the
 * aim and tells the soldier's motion what is held. Update then works on the weapon in hand in a
 * fixed order, switch, reload, fire, aim, zoom, while FixedUpdate bobs the object that holds the
 * first-person weapons.
 */
#include "game/combat/player_weapons.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "game/combat/fps_weapon.h"
#include "game/combat/soldier_body_link.h"
#include "game/player/fps_controller.h"
#include "game/player/fps_mouse_look.h"
#include "game/player/soldier_animation.h"
#include "game/player/soldier_motion.h"
#include "game/settings/game_settings.h"

namespace game {
namespace {

constexpr float kTwoPi = 6.2831855f;

}  // namespace

int PlayerWeapons::TotalCount() const {
  return static_cast<int>(primaryWeapons.size() + secondaryWeapons.size() + specialWeapons.size());
}

// Walks the sections, taking each one's size off the index until it fits. With 3 primary and 2
// secondary entries, index 4 becomes 1 after the primaries and names the second secondary. An
// index past the last entry gives null. The pointer goes into the vector, so it must not be kept
// across a change to the section.
WeaponSet* PlayerWeapons::WeaponAt(int globalIndex) {
  if (globalIndex < 0) return nullptr;
  auto index = static_cast<std::size_t>(globalIndex);
  for (std::vector<WeaponSet>* section : {&primaryWeapons, &secondaryWeapons, &specialWeapons}) {
    if (index < section->size()) return &(*section)[index];
    index -= section->size();
  }
  return nullptr;
}

// Compares first-person weapons only, so a third-person weapon gives -1 even when its entry
// exists.
int PlayerWeapons::IndexOf(const FPSWeapon& weapon) const {
  int index = 0;
  for (const std::vector<WeaponSet>* section : {&primaryWeapons, &secondaryWeapons, &specialWeapons}) {
    for (const WeaponSet& entry : *section) {
      if (entry.firstPersonWeapon.Get() == &weapon) return index;
      ++index;
    }
  }
  return -1;
}

void PlayerWeapons::QuickSetup(bool local) {
  setUp = true;
  if (auto* source = firstPersonAudioSource.Get()) firstPersonWeapons = engine::ObjectRef(&source->Object());
  // The running start index makes the numbers stored in the weapons agree with WeaponAt and
  // IndexOf, which walk the sections in the same order.
  int next = 0;
  for (std::vector<WeaponSet>* section : {&primaryWeapons, &secondaryWeapons, &specialWeapons}) {
    PrepareWepaons(*section, next);
    next += static_cast<int>(section->size());
  }
  if (SoldierAnimation* body = soldierAnimation.Get()) LinkSoldierAnimation(*this, *body);
  if (!local) return;
  // Read before any bobbing has moved the holder: DoWeaponBobbing swings around this position and
  // returns to it.
  if (firstPersonWeapons) defaultSwayPosition = firstPersonWeapons->GetTransform().LocalPosition();
  if (playerCamera) mainPlayerCamera = engine::Ref<engine::Camera>(playerCamera->GetComponent<engine::Camera>());
  if (mainPlayerCamera) mainPlayerCamera->fieldOfView = Settings(GetEngine()).defaultFOV;
}

void PlayerWeapons::PrepareWepaons(std::vector<WeaponSet>& tmpWeapons, int firstIndex) {
  const engine::Ref<PlayerWeapons> self(this);
  auto wire = [&](FPSWeapon* weapon, int index, bool thirdPerson) {
    // An entry may lack either model. Both models of an entry get the same index, which is how a
    // first-person and a third-person weapon name one entry.
    if (weapon == nullptr) return;
    weapon->playerWeapons = self;
    weapon->entryIndex = index;
    weapon->audioSource = thirdPerson ? thirdPersonAudioSource : firstPersonAudioSource;
    weapon->Object().SetActive(false);
    weapon->isThirdPerson = thirdPerson;
  };
  for (std::size_t i = 0; i < tmpWeapons.size(); ++i) {
    const int index = firstIndex + static_cast<int>(i);
    wire(tmpWeapons[i].firstPersonWeapon.Get(), index, false);
    wire(tmpWeapons[i].thirdPersonWeapon.Get(), index, true);
  }
}

void PlayerWeapons::GetWeaponToSelect(int type) {
  std::vector<WeaponSet>* section = nullptr;
  int chosen = 0;
  switch (type) {
    case kPrimarySection: section = &primaryWeapons, chosen = selectedPrimary; break;
    case kSecondarySection: section = &secondaryWeapons, chosen = selectedSecondary; break;
    case kSpecialSection: section = &specialWeapons, chosen = selectedSpecial; break;
    default: return;
  }
  // An empty section or a choice outside it keeps the weapon in hand.
  if (chosen < 0 || static_cast<std::size_t>(chosen) >= section->size()) return;
  SwitchWeapon((*section)[static_cast<std::size_t>(chosen)].firstPersonWeapon.Get(), true);
}

void PlayerWeapons::DrawSection(int type) {
  if (type < kPrimarySection || type > kSpecialSection) return;
  GetWeaponToSelect(type);
  Settings(GetEngine()).input.SelectWeaponSlot(type);
  // Update compares this with the input's slot, so recording the section here keeps it from
  // treating the draw as a new switch.
  previousWeaponIndex = type;
}

std::optional<WeaponReadout> PlayerWeapons::WeaponInHand() const {
  const FPSWeapon* weapon = currentSelectedWeapon.Get();
  // A third-person weapon in hand, as on a remote copy, gives no readout.
  if (weapon == nullptr || weapon->isThirdPerson) return std::nullopt;
  const std::string& name = weapon->weaponName.empty() ? weapon->Object().Name() : weapon->weaponName;
  return WeaponReadout{name, weapon->BulletsLeft(), weapon->ReserveBulletsLeft()};
}

void PlayerWeapons::SwitchWeapon(FPSWeapon* tmpWeapon, bool firstPerson) {
  // Choosing the weapon already in hand changes nothing: it is not deployed again and the aim
  // stays.
  if (tmpWeapon == nullptr || tmpWeapon == currentSelectedWeapon.Get()) return;
  if (FPSWeapon* inHand = currentSelectedWeapon.Get()) inHand->Object().SetActive(false);
  currentSelectedWeapon = engine::Ref<FPSWeapon>(tmpWeapon);
  isAimed = false;
  tmpWeapon->Object().SetActive(true);
  tmpWeapon->Deploy();
  // Only a first-person switch derives the global index from the weapon. On a remote copy the
  // index was the input of the lookup, and IndexOf would overwrite it with -1.
  if (firstPerson) {
    globalWeaponIndex = IndexOf(*tmpWeapon);
    tmpWeapon->weaponIndex = globalWeaponIndex;
  }
  // The soldier's body shows the weapon in hand (on the local soldier too, for its death fall).
  if (SoldierMotion* motion = GetComponentInParent<SoldierMotion>()) {
    // A weapon without an entry shows as empty hands: index -1 and no hold.
    const WeaponSet* entry = tmpWeapon->wSettings();
    motion->weaponIndex = entry != nullptr ? tmpWeapon->entryIndex : -1;
    motion->weaponHold = entry != nullptr ? HoldFor(entry->fireType) : WeaponHold::None;
  }
}

void PlayerWeapons::SwitchWeaponRemote() {
  WeaponSet* entry = WeaponAt(globalWeaponIndex);
  if (entry == nullptr) return;
  SwitchWeapon(entry->thirdPersonWeapon.Get(), false);
}

void PlayerWeapons::FireRemote() {
  if (FPSWeapon* weapon = currentSelectedWeapon.Get()) weapon->Fire();
}

void PlayerWeapons::Update() {
  GameSettings& settings = Settings(GetEngine());
  PlayerInput& input = settings.input;
  if (!setUp) return;
  // While a menu is open the whole step is skipped, so the aim and the zoom stay as they were.
  if (input.menuOpened()) {
    isFiring = false;
    return;
  }
  // A changed slot is recorded even when it names no section, so it is acted on once and not every
  // frame.
  if (previousWeaponIndex != input.switchWeaponIndex()) {
    previousWeaponIndex = input.TakeWeaponSlot();
    GetWeaponToSelect(previousWeaponIndex);
  }
  // Fetched after the switch, so the rest of the step already works on the newly drawn weapon.
  FPSWeapon* weapon = currentSelectedWeapon.Get();
  WeaponSet* entry = weapon != nullptr ? weapon->wSettings() : nullptr;
  if (entry == nullptr) return;

  if (input.mobileReloading() && !weapon->isReloading) weapon->ReloadRemote();
  // Runs even when no reload began, so a request made during a reload is not left over to start
  // another one afterwards.
  input.ConsumeReload();

  // Other types than the machine gun fire once per press, because the firing input is cleared
  // after the shot. The machine gun calls Fire in every frame the input is held.
  if (entry->fireType != FireType::MachineGun) {
    if (input.mobileFiring()) {
      weapon->Fire();
      input.SetFiring(false);
    }
    isFiring = false;
  } else if (input.mobileFiring()) {
    weapon->Fire();
  } else {
    isFiring = false;
  }

  if (entry->aimType != AimType::None && input.mobileAiming()) {
    isAimed = !isAimed;
    // The scope picture belongs to weapons that aim by camera alone and name a texture; other
    // weapons clear it when they start to aim.
    const bool scoped = isAimed && entry->aimType == AimType::CameraOnly && !entry->scopeTexture.empty();
    settings.currentScopeTexture = scoped ? entry->scopeTexture : std::string();
  }
  input.ConsumeAim();
  // Must come before Zoom, so that a reload starts the zoom out and clears the scope picture in
  // the same frame.
  if (weapon->isReloading) isAimed = false;

  Zoom(*weapon, *entry, GetEngine().GetTime().deltaTime);
  settings.currentFOV = isAimed ? entry->aimFOV : settings.defaultFOV;
}

// Each call covers the share dt * kZoomRate of the way still left, so the zoom starts fast and
// settles gently. With dt 0.02 the share is 0.38: from 60 towards 30 the field of view goes to
// 48.6, then to about 41.5.
void PlayerWeapons::Zoom(FPSWeapon& weapon, const WeaponSet& entry, float dt) {
  GameSettings& settings = Settings(GetEngine());
  engine::Transform& model = weapon.GetTransform();
  // A zero aimOffset means the model is not moved for aiming, and its position is left alone.
  const bool offsetAim = weapon.aimOffset != engine::Vec3(0, 0, 0);
  const float target = isAimed ? entry.aimFOV : settings.defaultFOV;
  if (engine::Camera* camera = mainPlayerCamera.Get())
    camera->fieldOfView = engine::math::Lerp(camera->fieldOfView, target, dt * kZoomRate);
  if (offsetAim)
    model.SetLocalPosition(
        engine::math::Lerp(model.LocalPosition(), isAimed ? weapon.aimOffset : weapon.defaultPosition, dt * kZoomRate));
  if (!isAimed) settings.currentScopeTexture.clear();
}

void PlayerWeapons::FixedUpdate() { DoWeaponBobbing(); }

void PlayerWeapons::DoWeaponBobbing() {
  engine::GameObject* holder = firstPersonWeapons.Get();
  if (holder == nullptr) return;
  engine::Transform& t = holder->GetTransform();
  const FPSController* controller = fpsController.Get();
  if (controller != nullptr && controller->isMoving && controller->isGrounded) {
    // Added once per fixed step without a time factor, so the bobbing rate depends on the fixed
    // step's length. At speed 5 the default gives 0.1175 radians a step, about 53 steps a cycle.
    currentBobbingSpeed = bobbingSpeed * controller->speed;
    const float w = std::sin(timer);
    timer += currentBobbingSpeed;
    // Subtracting a full turn, rather than resetting to 0, keeps the phase and so avoids a jerk.
    if (timer > kTwoPi) timer -= kTwoPi;
    if (w == 0) return;
    t.SetLocalPosition({defaultSwayPosition.x, defaultSwayPosition.y, defaultSwayPosition.z - w * bobbingAmount});
    return;
  }
  // Standing still or leaving the ground restarts the wave, so the next walk begins at sine 0
  // while the holder eases back to rest.
  timer = 0;
  t.SetLocalPosition(
      engine::math::Lerp(t.LocalPosition(), defaultSwayPosition, GetEngine().GetTime().deltaTime * kBobbingReturnRate));
}

// Lists what the template sets. Run-time state is left out, since QuickSetup and the switches
// build it.
void PlayerWeapons::Reflect(engine::Reflector& r) {
  r.Field("playerCamera", playerCamera);
  r.Field("concreteParticles", concreteParticles);
  r.Field("metalParticles", metalParticles);
  r.Field("woodParticles", woodParticles);
  r.Field("bloodParticles", bloodParticles);
  r.Field("firstPersonAudioSource", firstPersonAudioSource);
  r.Field("thirdPersonAudioSource", thirdPersonAudioSource);
  r.Field("primaryWeapons", primaryWeapons);
  r.Field("secondaryWeapons", secondaryWeapons);
  r.Field("specialWeapons", specialWeapons);
  r.Field("selectedPrimary", selectedPrimary);
  r.Field("selectedSecondary", selectedSecondary);
  r.Field("selectedSpecial", selectedSpecial);
  r.Field("bobbingSpeed", bobbingSpeed);
  r.Field("bobbingAmount", bobbingAmount);
  r.Field("fpsController", fpsController);
  r.Field("cameraMouseLook", cameraMouseLook);
  r.Field("soldierAnimation", soldierAnimation);
}

}  // namespace game
