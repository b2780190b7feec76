#pragma once
// The weapon inventory of one soldier: three ordered sections of weapon entries (primary,
// secondary, special), the chosen entry of each, the weapon in hand, the local player's input
// step (switching, reloading, firing, aiming with zoom and scope) and the bobbing of the
// first-person weapons while walking. Every copy of a soldier comes from the same template, so
// an entry's global index (its position in primary, then secondary, then special) names the
// same weapon on every peer.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/types.h"
#include "game/combat/soldier_links.h"
#include "game/combat/weapon_set.h"
#include "game/hud/hud_sources.h"

namespace engine {
class AudioSource;
class Camera;
}  // namespace engine

namespace game {

class FPSController;
class FPSMouseLook;
class FPSWeapon;
class SoldierAnimation;

class PlayerWeapons : public engine::Behaviour<PlayerWeapons>, public WeaponInHandSource {
 public:
  static constexpr std::string_view kTypeName = "PlayerWeapons";
  std::string_view TypeName() const override { return kTypeName; }

  static constexpr float kZoomRate = 19;
  static constexpr float kBobbingReturnRate = 10;

  // --- set by the template ---
  engine::ObjectRef playerCamera;  // origin and direction of shots
  std::string concreteParticles, metalParticles, woodParticles, bloodParticles;  // templates
  engine::Ref<engine::AudioSource> firstPersonAudioSource;  // its object holds the view models
  engine::Ref<engine::AudioSource> thirdPersonAudioSource;
  std::vector<WeaponSet> primaryWeapons, secondaryWeapons, specialWeapons;
  int selectedPrimary = 0, selectedSecondary = 0, selectedSpecial = 0;
  float bobbingSpeed = 0.0235f;
  float bobbingAmount = 0.0275f;
  engine::Ref<FPSController> fpsController;
  engine::Ref<FPSMouseLook> cameraMouseLook;  // the view camera's look, which takes the recoil
  // The third-person body, which the set-up wires to the weapon in hand (its upper-body set, the
  // view camera it bends towards, its fire and reload).
  engine::Ref<SoldierAnimation> soldierAnimation;

  // --- state ---
  engine::Vec3 defaultSwayPosition{0, 0, 0};
  float timer = 0;
  float currentBobbingSpeed = 0;
  engine::ObjectRef firstPersonWeapons;
  engine::Ref<FPSWeapon> currentSelectedWeapon;
  int globalWeaponIndex = -1;
  bool isFiring = false;
  engine::Ref<engine::Camera> mainPlayerCamera;
  bool isAimed = false;
  int previousWeaponIndex = 0;
  bool setUp = false;  // QuickSetup ran: until then the input step leaves the weapons alone
  SoldierLinks links;

  // --- entries by global index ---
  int TotalCount() const;
  WeaponSet* WeaponAt(int globalIndex);
  // The global index of the entry whose first-person weapon is `weapon`; -1 for none.
  int IndexOf(const FPSWeapon& weapon) const;

  // --- interface ---
  // Prepares every weapon (all drawn away) and wires the body; the local soldier's also takes
  // its view camera's field of view from the settings.
  void QuickSetup(bool local);
  // Switches to the chosen entry of section 1, 2 or 3; other values do nothing.
  void GetWeaponToSelect(int type);
  // Draws section 1, 2 or 3 outside the input step (the buy menu's choice, after a purchase or a
  // spawn); the switch control's count follows, so its next tap goes on from the drawn section.
  void DrawSection(int type);
  // The first-person weapon in hand with its live counts.
  std::optional<WeaponReadout> WeaponInHand() const override;
  void SwitchWeapon(FPSWeapon* tmpWeapon, bool firstPerson);
  // On a remote copy: the third-person weapon of the entry at `globalWeaponIndex`. An index no
  // entry has keeps the weapon in hand.
  void SwitchWeaponRemote();
  void FireRemote();
  void DoWeaponBobbing();

  void Update() override;
  void FixedUpdate() override;
  void Reflect(engine::Reflector& r) override;

 private:
  void PrepareWepaons(std::vector<WeaponSet>& tmpWeapons, int firstIndex);
  void Zoom(FPSWeapon& weapon, const WeaponSet& entry, float dt);
};

}  // namespace game
