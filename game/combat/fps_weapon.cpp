/*
 * Runs a weapon from drawing through firing to reloading, with coroutines for whatever takes time.
 * Deploy comes first: its one-time setup fills the masked ammunition counts and corrects the
 * timings that the rest relies on, and each later draw cancels running routines and resets their
 * state. Fire decides how many shots are due, FireOneShot plays and pays for one, and ShootBullet
 * traces each ray to a hit box or a surface. The masked counts are the ones the rules read; the
 * inventory entry receives copies of them. The flags doneTaking and isReloading, set by the
 * coroutines, hold Fire back.
 */
#include "game/combat/fps_weapon.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation.h"
#include "engine/anim/animation_state.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "game/combat/ammo_rules.h"
#include "game/combat/combat_links.h"
#include "game/combat/hit_box.h"
#include "game/combat/match_events.h"
#include "game/combat/player_weapons.h"
#include "game/combat/reload_sound.h"
#include "game/player/fps_controller.h"
#include "game/player/fps_mouse_look.h"
#include "game/settings/game_settings.h"
#include "net/package/network_identity.h"

namespace game {
namespace {

// These values serve as waits, divisors and loop steps. A fireRate of zero would keep the catch-up
// loop in Fire from advancing, and a third-person weapon has no clip to run empty and end it.
void ForceTiming(float& seconds) {
  if (!(seconds > 0)) seconds = FPSWeapon::kShortestTiming;  // also catches not-a-number
}

}  // namespace

void FPSWeapon::FPSAnimations::Reflect(engine::Reflector& r) {
  r.Field("idle", idle);
  r.Field("fire", fire);
  r.Field("reload", reload);
  r.Field("deploy", deploy);
}

// Looked up anew on each call, so no pointer into the inventory's list is kept; callers test the
// result for null.
WeaponSet* FPSWeapon::wSettings() const {
  PlayerWeapons* owner = Owner();
  return owner != nullptr ? owner->WeaponAt(entryIndex) : nullptr;
}

bool FPSWeapon::IsKnife() const {
  const WeaponSet* entry = wSettings();
  return entry != nullptr && entry->fireType == FireType::Knife;
}

void FPSWeapon::SetAmmunition(int clip, int reserve) {
  bulletsLeft_.Set(clip);
  reserveBulletsLeft_.Set(reserve);
  ShowEntryCounts();
}

// Copies the masked counts into the entry, never the other way; only the setup in Deploy reads the
// entry's counts.
void FPSWeapon::ShowEntryCounts() {
  if (WeaponSet* entry = wSettings()) {
    entry->bulletsPerClip = BulletsLeft();
    entry->reserveBullets = ReserveBulletsLeft();
  }
}

// --- drawing ---

void FPSWeapon::Deploy() {
  WeaponSet* entry = wSettings();
  if (entry == nullptr) return;
  engine::Transform& own = GetTransform();
  // Must run only once: the entry's bulletsPerClip is read here as the clip's capacity, but from
  // then on it holds the bullets left. A second pass after firing 20 of 30 would make 10 the new
  // capacity.
  if (!setupDone) {
    const GameSettings& settings = Settings(GetEngine());
    aimOffset = defaultPosition = {0, 0, 0};
    defaultBulletsPerClip_ = settings.MakeMasked(entry->bulletsPerClip);
    bulletsLeft_ = settings.MakeMasked(entry->bulletsPerClip);
    defaultReserveBullets_ = settings.MakeMasked(entry->reserveBullets);
    reserveBulletsLeft_ = settings.MakeMasked(entry->reserveBullets);
    if (auto* animation = GetComponent<engine::Animation>()) {
      animationController = engine::Ref<engine::Animation>(animation);
      animation->playAutomatically = false;
      for (const std::string* name :
           {&fpsAnimations.idle, &fpsAnimations.fire, &fpsAnimations.deploy, &fpsAnimations.reload})
        if (engine::AnimationState* state = animation->State(*name)) state->wrapMode = engine::WrapMode::Once;
    } else if (!isThirdPerson && !missingAnimationLogged_) {
      GetEngine().GetLog().Error(kMissingAnimationLine);
      missingAnimationLogged_ = true;
    }
    ForceTiming(entry->fireRate);
    ForceTiming(entry->timeToDeploy);
    ForceTiming(entry->reloadTime);
    ForceTiming(timeToSpreadCooldown);
    isReloading = false;
    defaultPosition = own.LocalPosition();
    weaponName = Object().Name();
    if (entry->aimObject) {
      const engine::Vec3 p = entry->aimObject->GetTransform().LocalPosition();
      const engine::Vec3 s = own.LocalScale();
      // Moves the weapon so that its aim object lands on the parent's axis, while depth stays as
      // placed: an aim object at x 0.2 under a scale of 0.5 gives -0.1. Needs defaultPosition to
      // have been read already.
      aimOffset = {-p.x * s.x, -p.y * s.y, defaultPosition.z};
    }
    setupDone = true;
  }
  SetFlashShown(false);
  // A routine stopped here never reaches its last lines, so its leftovers are cleared by hand: the
  // flash above, isReloading and bulletSpread below. A reload cut short moves no bullets, because
  // it moves them only after its wait.
  StopAllRoutines();
  isReloading = false;
  // A third-person weapon is ready at once, so shots shown on a remote copy are not held back by
  // the draw time.
  if (isThirdPerson) {
    doneTaking = true;
    PlayClip(fpsAnimations.deploy, entry->timeToDeploy);
  } else if (Object().ActiveInHierarchy()) {
    StartRoutine(TakeInAnimation(), "TakeInAnimation");
  }
  PlaySound(entry->takeInSound, false);
  own.SetLocalPosition(defaultPosition);
  // FireOneShot starts the recovery routine only from a spread of exactly zero; a leftover value
  // would keep the stopped routine from being started again.
  bulletSpread = 0;
}

engine::Routine FPSWeapon::TakeInAnimation() {
  doneTaking = false;
  const WeaponSet* entry = wSettings();
  const float seconds = entry != nullptr ? entry->timeToDeploy : kShortestTiming;
  PlayClip(fpsAnimations.deploy, seconds);
  co_await engine::WaitSeconds(seconds);
  doneTaking = true;
}

// Plays at natural speed, unlike PlayClip, so the clip's length is not tied to the rate of fire.
void FPSWeapon::PlayFireClip() {
  engine::Animation* animation = animationController.Get();
  engine::AnimationState* state = animation != nullptr ? animation->State(fpsAnimations.fire) : nullptr;
  if (state == nullptr) return;
  animation->Rewind(fpsAnimations.fire);
  state->speed = 1;
  animation->Play(fpsAnimations.fire);
}

void FPSWeapon::PlayClip(std::string_view name, float seconds) {
  engine::Animation* animation = animationController.Get();
  if (animation == nullptr) return;
  engine::AnimationState* state = animation->State(name);
  if (state == nullptr) return;
  animation->Rewind(name);
  // A 2 second clip asked to last 0.5 seconds runs at speed 4; a duration of zero or less means
  // natural speed.
  state->speed = seconds > 0 ? state->Length() / seconds : 1;
  state->time = 0;
  animation->Play(name);
}

void FPSWeapon::PlaySound(const std::vector<std::string>& clips, bool varyPitch) {
  engine::AudioSource* source = audioSource.Get();
  if (source == nullptr) return;
  source->Stop();
  // With an empty list the clip already on the source is played again.
  if (!clips.empty()) {
    auto& random = GetEngine().GetRandom();
    const std::string& name = clips[static_cast<std::size_t>(random.Range(0, static_cast<int>(clips.size())))];
    source->clip = GetEngine().Get<engine::AudioSystem>().Clips().Find(name);
    if (varyPitch) source->pitch = random.Range(0.9f, 1.1f);
  }
  source->Play();
}

// --- firing ---

void FPSWeapon::Fire() {
  PlayerWeapons* owner = Owner();
  WeaponSet* entry = wSettings();
  if (owner == nullptr || entry == nullptr) return;
  const bool usesAmmunition = !isThirdPerson && !IsKnife();
  if (!doneTaking || isReloading || (usesAmmunition && BulletsLeft() <= 0)) {
    owner->isFiring = false;
    return;
  }
  const bool automatic = entry->fireType == FireType::MachineGun;
  if (automatic) owner->isFiring = true;

  const engine::Time& time = GetEngine().GetTime();
  const double now = time.time;
  const double rate = entry->fireRate;
  // After a rest longer than one interval, the schedule restarts one frame back, so a shot is due
  // now but the idle time is not paid out as a burst. With a rate of 0.1 at time 10.3, a 0.02
  // second frame gives one shot, while a 0.25 second frame starts at 10.05 and gives three: 10.05,
  // 10.15 and 10.25.
  if (nextFireTime < now - rate) nextFireTime = now - time.deltaTime;
  if (!automatic) {
    if (nextFireTime < now) {
      FireOneShot();
      nextFireTime += rate;
    }
    // Drops time owed when a frame outlasts the interval: at time 10 with a rate of 0.1 and a 0.25
    // second frame, 9.75 becomes 9.85 after the shot and is raised to 10.
    nextFireTime = std::max(nextFireTime, now);
    return;
  }
  while (nextFireTime < now) {
    FireOneShot();
    nextFireTime += rate;
    // Tested after each shot, because FireOneShot may have spent the last bullet or begun a reload
    // while more shots are still due.
    if (isReloading || (usesAmmunition && BulletsLeft() <= 0) || !doneTaking) break;
  }
}

void FPSWeapon::FireOneShot() {
  PlayerWeapons* owner = Owner();
  WeaponSet* entry = wSettings();
  if (owner == nullptr || entry == nullptr) return;
  engine::Engine& engine = GetEngine();
  const FireType type = entry->fireType;

  if (!isThirdPerson) {
    // A machine gun sends no call per shot; Fire marks it through the owner's isFiring instead.
    if (type != FireType::MachineGun) owner->links.FireSingleRemote();
    PlayFireClip();
    engine.Get<CombatLinks>().ShotFired();
    if (FPSMouseLook* look = owner->cameraMouseLook.Get()) look->Recoil();
    if (FPSController* controller = owner->fpsController.Get()) {
      float kick = (type == FireType::Shotgun || type == FireType::SniperRifle) ? 1.95f : 0.41f;
      if (controller->isCrouching || controller->isSprintingSlowly) kick *= 0.5f;
      // Assigned, not added, so quick shots do not pile up: a crouching shotgun kicks by 0.975
      // each time.
      controller->firstPersonViewRotation = {-kick, kick, 0};
    }
  } else {
    PlayFireClip();
    owner->links.PlayFireAnimation();
  }

  PlaySound(entry->fireSound, true);
  ReportShot(type == FireType::Shotgun ? kShotgunPellets : 1);

  // Paid before the check at the end of this method, which then sees an empty clip on the very
  // shot that emptied it.
  if (!isThirdPerson && type != FireType::Knife) {
    bulletsLeft_.Set(std::max(0, BulletsLeft() - 1));
    entry->bulletsPerClip = BulletsLeft();
  }

  if (muzzleFlash) StartRoutine(DoMuzzleFlash());

  engine::GameObject* camera = owner->playerCamera.Get();
  const engine::Transform& view = camera != nullptr ? camera->GetTransform() : GetTransform();
  engine::Vec3 direction;
  engine::Vec3 origin;
  if (!isThirdPerson) {
    direction = view.Forward() * kShotLength;
    origin = view.Position();
  } else {
    const engine::Vec3 weaponPosition = GetTransform().Position();
    // Aims from the weapon at the point 100 units along the view, so the shot converges with the
    // line of sight. The origin then moves forward by a thousandth of that vector, about 0.1
    // units.
    direction = (view.Position() + view.Forward() * kShotLength) - weaponPosition;
    origin = weaponPosition + direction * 0.001f;
  }

  auto& random = engine.GetRandom();
  // The offset is added to a vector 100 units long, so it acts as an angle: 3.5 on one axis turns
  // the shot by about 2 degrees.
  auto offset = [&random](float s) {
    return engine::Vec3(random.Range(-s, s), random.Range(-s, s), random.Range(-s, s));
  };
  if (type == FireType::Shotgun) {
    for (int pellet = 0; pellet < kShotgunPellets; ++pellet)
      ShootBullet(origin, direction + offset(highestBulletSpread));
  } else {
    const GameSettings& settings = Settings(engine);
    const bool aimed = settings.currentFOV != settings.defaultFOV;
    ShootBullet(origin, direction + (aimed ? engine::Vec3(0, 0, 0) : offset(bulletSpread)));
    if (highestBulletSpread > bulletSpread) {
      // Started only from zero, so a burst shares one recovery routine. Spread grows after the
      // shot, leaving the first one exact: a rate of 0.1 with a highest spread of 3.5 adds 0.35
      // per shot, and the limit is passed by less than one such step.
      if (bulletSpread == 0) StartRoutine(ReduceSpreadOverTime(), "ReduceSpreadOverTime");
      bulletSpread += entry->fireRate * highestBulletSpread;
    }
  }

  if (!isThirdPerson && type != FireType::Knife && BulletsLeft() <= 0 && ReserveBulletsLeft() > 0 && !isReloading)
    StartRoutine(ReloadCoroutine(true), "ReloadCoroutine");
}

void FPSWeapon::ReportShot(int pellets) {
  const MatchEvents* events = GetEngine().Find<MatchEvents>();
  if (events == nullptr || !events->Listening()) return;
  const auto* identity = GetTransform().Root()->Object().GetComponent<net::NetworkIdentity>();
  // The identity is sought on the root of the hierarchy, and a shooter without one is reported as
  // 0.
  events->Shot({.shooter = identity != nullptr ? identity->OwnerActor() : 0,
                .weapon = Object().Name(),
                .pellets = pellets,
                .thirdPerson = isThirdPerson});
}

void FPSWeapon::ShootBullet(engine::Vec3 firePoint, engine::Vec3 fireDirection) {
  if (!engine::math::IsFinite(firePoint) || !engine::math::IsFinite(fireDirection)) return;
  PlayerWeapons* owner = Owner();
  if (owner == nullptr) return;
  engine::Engine& engine = GetEngine();
  const float range = static_cast<float>(IsKnife() ? knifeRange : bulletRange);

  // The shooter's own body is never hit (its hit boxes sit around the weapon's muzzle).
  const engine::Transform& shooter = *owner->GetTransform().Root();
  auto ownBody = [&shooter](const engine::RaycastHit& h) {
    return h.collider != nullptr && h.collider->GetTransform().IsChildOf(shooter);
  };
  auto& physics = engine.Get<engine::Physics>();
  engine::RaycastHit hit;
  // The cheap single ray settles most shots; the full list is fetched only when the nearest hit is
  // the shooter. The scan takes the first foreign hit, so it counts on that list running from near
  // to far.
  if (!physics.Raycast(firePoint, fireDirection, hit, range)) return;
  if (ownBody(hit)) {
    bool found = false;
    for (const engine::RaycastHit& h : physics.RaycastAll(firePoint, fireDirection, range)) {
      if (!ownBody(h)) {
        hit = h;
        found = true;
        break;
      }
    }
    if (!found) return;
  }

  engine::GameObject& target = hit.collider->Object();
  const engine::Quat facing = engine::math::LookRotation(hit.normal);
  auto spawn = [&](const std::string& effect) -> engine::GameObject* {
    return effect.empty() ? nullptr : engine.Instantiate(effect, hit.point, facing);
  };
  if (target.CompareTag("Body")) {
    spawn(owner->bloodParticles);
    if (isThirdPerson) return;
    // Each ray sends its own record, so a shotgun can deal damage up to seven times per shot. A
    // body part without a HitBox only bleeds.
    if (auto* box = target.GetComponent<HitBox>())
      box->Damage({weaponIndex, static_cast<std::int32_t>(box->bodyPart), 0}, hit.point);
    return;
  }
  const std::string& effect = target.CompareTag("Metal")  ? owner->metalParticles
                              : target.CompareTag("Wood") ? owner->woodParticles
                                                          : owner->concreteParticles;
  // Parented to what was hit, so the mark follows a moving object.
  if (engine::GameObject* impact = spawn(effect)) impact->GetTransform().SetParent(&target.GetTransform(), true);
  // The direction is not normalized, so its length of about 100 is the strength of the push.
  if (engine::Rigidbody* body = hit.rigidbody()) body->AddForce(fireDirection, engine::ForceMode::Impulse);
}

void FPSWeapon::SetFlashShown(bool shown) {
  if (muzzleFlash) muzzleFlash->SetEnabled(shown);
  if (muzzleFlashLight) muzzleFlashLight->SetEnabled(shown);
}

engine::Routine FPSWeapon::DoMuzzleFlash() {
  SetFlashShown(true);
  if (muzzleFlash) {
    const int degrees = GetEngine().GetRandom().Range(-360, 360);
    muzzleFlash->GetTransform().Rotate({0, static_cast<float>(degrees), 0});
  }
  co_await engine::WaitSeconds(kMuzzleFlashSeconds);
  SetFlashShown(false);
}

engine::Routine FPSWeapon::ReduceSpreadOverTime() {
  // FireOneShot raises the spread just after starting this routine; without the wait the loop
  // could find zero and end at once.
  co_await engine::EndOfFrame();
  while (bulletSpread > 0.001f) {
    co_await engine::NextFrame();
    const float cooldown = timeToSpreadCooldown > 0 ? timeToSpreadCooldown : kShortestTiming;
    // Removes a share of what remains: 3.5 becomes 3.43 in a 0.02 second frame with a cooldown of
    // 1. This only approaches zero, hence the cutoff and the final assignment, which lets the next
    // shot start recovery again.
    bulletSpread = engine::math::Lerp(bulletSpread, 0, GetEngine().GetTime().deltaTime / cooldown);
  }
  bulletSpread = 0;
}

// --- reloading and refills ---

void FPSWeapon::ReloadRemote() {
  if (isThirdPerson || IsKnife() || wSettings() == nullptr) return;
  if (BulletsLeft() >= ClipCapacity() || ReserveBulletsLeft() <= 0) return;
  StartRoutine(ReloadCoroutine(false), "ReloadCoroutine");
}

engine::Routine FPSWeapon::ReloadCoroutine(bool extraDelay) {
  // Set before the optional delay, so Fire is already refused during it.
  isReloading = true;
  if (extraDelay) co_await engine::WaitSeconds(kAutomaticReloadDelay);
  WeaponSet* entry = wSettings();
  const float seconds = entry != nullptr ? entry->reloadTime : kShortestTiming;
  PlayClip(fpsAnimations.reload, seconds);
  if (!isThirdPerson && Owner() != nullptr) Owner()->links.DoReload();
  if (auto* sound = GetComponent<ReloadSound>()) sound->Play();
  co_await engine::WaitSeconds(seconds);
  // Counts are read after the wait, so a refill picked up during the reload is included.
  const ammo::Counts moved = ammo::Reload({BulletsLeft(), ReserveBulletsLeft()}, ClipCapacity());
  SetAmmunition(moved.clip, moved.reserve);
  isReloading = false;
}

// Leaves isReloading alone, so a shown reload does not block shots on the remote copy. Without an
// entry the clip plays at natural speed.
void FPSWeapon::ReloadNetworkSync() {
  const WeaponSet* entry = wSettings();
  const float seconds = entry != nullptr ? entry->reloadTime : 0;
  PlayClip(fpsAnimations.reload, seconds);
  if (Owner() != nullptr) Owner()->links.PlayReloadAnimation(seconds);
  if (auto* sound = GetComponent<ReloadSound>()) sound->Play();
}

bool FPSWeapon::RefillAmmo() {
  ammo::Counts counts{BulletsLeft(), ReserveBulletsLeft()};
  if (!ammo::Refill(counts, ClipCapacity(), StartingReserve())) return false;
  SetAmmunition(counts.clip, counts.reserve);
  return true;
}

// Covers the template's fields only; the inventory's wiring and the running state are left out.
void FPSWeapon::Reflect(engine::Reflector& r) {
  r.Field("weaponType", weaponType);
  r.Field("muzzleFlash", muzzleFlash);
  r.Field("muzzleFlashLight", muzzleFlashLight);
  r.Record("fpsAnimations", fpsAnimations);
  r.Field("bulletRange", bulletRange);
  r.Field("knifeRange", knifeRange);
  r.Field("highestBulletSpread", highestBulletSpread);
  r.Field("timeToSpreadCooldown", timeToSpreadCooldown);
}

}  // namespace game
