#pragma once
// One weapon entry of a soldier's inventory: its first-person and third-person weapon objects,
// price, fire behaviour, timings, ammunition, damage per body part, sounds and aiming. The
// inventory, the weapons, damage, the buy menu and the HUD all read the same record.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Reflector;
}

namespace game {

class FPSWeapon;

enum class FireType : int { MachineGun = 0, Pistol = 1, Shotgun = 2, SniperRifle = 3, Knife = 4 };
enum class AimType : int { None = 0, CameraOnly = 1, CameraAndIronsights = 2 };
// A label of the weapon in the template; no behaviour reads it.
enum class WeaponType : int { Primary = 0, Secondary = 1, Special = 2 };

// Inventory sections, as the switch control and the buy menu count them.
inline constexpr int kPrimarySection = 1;
inline constexpr int kSecondarySection = 2;
inline constexpr int kSpecialSection = 3;

struct WeaponSet {
  engine::Ref<FPSWeapon> firstPersonWeapon;  // its object's name is the display name
  engine::Ref<FPSWeapon> thirdPersonWeapon;
  int weaponCost = 0;
  FireType fireType = FireType::MachineGun;
  float timeToDeploy = 1;
  float reloadTime = 1;
  float fireRate = 0.05f;
  // Clip capacity and starting reserve as the template sets them; from the first deployment on,
  // the plain counts now in the clip and in reserve, for display.
  int bulletsPerClip = 30;
  int reserveBullets = 150;
  int headDamage = 30;
  int torsoDamage = 15;
  int limbsDamage = 10;
  std::vector<std::string> fireSound{std::string()};  // clip names; one picked per shot
  std::vector<std::string> reloadSound;  // not read: reloads play the weapon's ReloadSound
  std::vector<std::string> takeInSound{std::string()};
  AimType aimType = AimType::None;
  float aimFOV = 60;  // the settings' default field of view unless the template says otherwise
  engine::ObjectRef aimObject;  // the sight point of the first-person model
  std::string scopeTexture;  // sprite shown full-screen while aimed with CameraOnly
  int obfuscatedPrice = 0;  // the buy menu's masked copy of the price
  bool showThis = true;

  void Reflect(engine::Reflector& r);
};

}  // namespace game
