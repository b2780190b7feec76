#pragma once
// One weapon object of a soldier: the first-person view model of the local soldier, or the
// third-person weapon a remote copy holds. Drawing, rate of fire, one shot (sound, animation,
// view kick, recoil, muzzle flash, ammunition, pellets and spread), tracing a shot into the
// world with impact effects and hit boxes, spread recovery, reloading and refills.
//
// A first-person weapon does the real work: it uses ammunition, kicks the view and, through the
// hit boxes, deals damage. A third-person weapon only shows and sounds.
//
// Rate of fire: a MachineGun catches up on every shot due in a frame (several in one long frame;
// the first after a rest at once), and stops as soon as its clip is empty or a reload has begun.
// Any other weapon fires at most one shot per request, whatever the frame time.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/types.h"
#include "game/combat/weapon_set.h"
#include "game/settings/masked.h"

namespace engine {
class Animation;
class AudioSource;
class Light;
class MeshRenderer;
}  // namespace engine

namespace game {

class PlayerWeapons;

class FPSWeapon : public engine::Behaviour<FPSWeapon> {
 public:
  static constexpr std::string_view kTypeName = "FPSWeapon";
  std::string_view TypeName() const override { return kTypeName; }

  static constexpr int kShotgunPellets = 7;
  static constexpr float kShotLength = 100;
  static constexpr float kMuzzleFlashSeconds = 0.05f;
  static constexpr float kAutomaticReloadDelay = 0.5f;
  static constexpr float kShortestTiming = 0.01f;
  static constexpr std::string_view kMissingAnimationLine =
      "First person weapon require Animation component to be assigned near FPSWeapon";

  struct FPSAnimations {
    std::string idle, fire, reload, deploy;  // clip state names on the weapon's Animation
    void Reflect(engine::Reflector& r);
  };

  // --- set by the template ---
  WeaponType weaponType = WeaponType::Primary;
  engine::Ref<engine::MeshRenderer> muzzleFlash;
  engine::Ref<engine::Light> muzzleFlashLight;
  FPSAnimations fpsAnimations;
  int bulletRange = 500;
  int knifeRange = 3;
  float highestBulletSpread = 3.5f;
  float timeToSpreadCooldown = 1;

  // --- set by the inventory ---
  engine::Ref<PlayerWeapons> playerWeapons;
  int entryIndex = -1;  // position of this weapon's entry among the inventory's weapons
  bool isThirdPerson = false;
  engine::Ref<engine::AudioSource> audioSource;
  int weaponIndex = 0;  // global index, set when a first-person weapon is switched to

  // --- state ---
  std::string weaponName;
  bool isReloading = false;
  engine::Vec3 aimOffset{0, 0, 0};
  engine::Vec3 defaultPosition{0, 0, 0};
  double nextFireTime = 0;
  engine::Ref<engine::Animation> animationController;
  bool setupDone = false;
  bool doneTaking = false;
  float bulletSpread = 0;

  // The entry this weapon belongs to; none before the inventory wired it.
  WeaponSet* wSettings() const;
  bool IsKnife() const;

  // --- ammunition, in plain values ---
  int BulletsLeft() const { return bulletsLeft_.Get(); }
  int ReserveBulletsLeft() const { return reserveBulletsLeft_.Get(); }
  int ClipCapacity() const { return defaultBulletsPerClip_.Get(); }
  int StartingReserve() const { return defaultReserveBullets_.Get(); }
  void SetAmmunition(int clip, int reserve);

  // --- drawing and firing ---
  void Deploy();
  engine::Routine TakeInAnimation();
  void Fire();
  void FireOneShot();
  void ShootBullet(engine::Vec3 firePoint, engine::Vec3 fireDirection);
  engine::Routine DoMuzzleFlash();
  engine::Routine ReduceSpreadOverTime();

  // --- reloading and refills ---
  // The local player's reload request (only a first-person weapon with room in its clip and
  // bullets in reserve reloads).
  void ReloadRemote();
  engine::Routine ReloadCoroutine(bool extraDelay);
  // Shows a reload on a remote copy; no ammunition changes.
  void ReloadNetworkSync();
  // One clip's worth more in reserve, up to the starting reserve; true only if it grew.
  bool RefillAmmo();

  void Reflect(engine::Reflector& r) override;

 private:
  PlayerWeapons* Owner() const { return playerWeapons.Get(); }
  void ShowEntryCounts();
  void PlaySound(const std::vector<std::string>& clips, bool varyPitch);
  // Plays a clip state of the weapon's Animation so that it lasts `seconds`.
  void PlayClip(std::string_view name, float seconds);
  void PlayFireClip();
  void SetFlashShown(bool shown);
  // Tells the match's observers of a shot of this many rays.
  void ReportShot(int pellets);

  Masked defaultBulletsPerClip_{0, 0};
  Masked defaultReserveBullets_{0, 0};
  Masked bulletsLeft_{0, 0};
  Masked reserveBulletsLeft_{0, 0};
  bool missingAnimationLogged_ = false;
};

}  // namespace game
