/*
 * Animates a soldier's body from the SoldierMotion found among its parents. Setup prepares the
 * clips and starts two timers: one measures the speeds from which the legs' clips are chosen, the
 * other records the spine's reference pose, without which the spine is not bent. Each LateUpdate
 * reads the motion, chooses the clips, bends the spine towards the aim and adds the flinch last,
 * on top of the bent rotation. Death sets isKilled, which ends this work and also blocks firing,
 * reloading and new flinches.
 */
#include "game/player/soldier_animation.h"

#include <cmath>

#include "engine/anim/animation.h"
#include "engine/core/engine.h"
#include "engine/core/method_table.h"
#include "engine/core/random.h"
#include "engine/core/reflect.h"
#include "engine/math/mathf.h"
#include "game/player/fps_controller.h"

namespace game {
namespace {

// The walk's measures are this share of the displacement between two measurements.
constexpr float kStrideScale = 0.61f;
constexpr float kWalkThreshold = 0.2f;  // |forward| above it walks
constexpr float kSideThreshold = 0.3f;  // |strafe| above it walks sideways
// The aim point the spine turns to lies this far along the view.
constexpr float kAimReach = 2.5f;
// The lower spine follows this share of the view's vertical component.
constexpr float kLowerSpinePitchShare = 0.35f;
// The flinch goes out fast and comes back slowly: in a frame of 0.02 seconds it covers 38 percent
// of the remaining way out, but 14 percent of the way back.
constexpr float kFlinchOutRate = 19;
constexpr float kFlinchBackRate = 7;
constexpr int kFlinchDegrees = 15;  // a flinch turns by [-15, 14] degrees on each axis

// A look rotation that needs a direction: a zero or non-finite one leaves `fallback`.
engine::Quat LookOrKeep(engine::Vec3 forward, engine::Vec3 up, engine::Quat fallback) {
  if (!engine::math::IsFinite(forward) || !engine::math::IsFinite(up) || glm::length(forward) < 1e-6f) return fallback;
  return engine::math::LookRotation(forward, up);
}

}  // namespace

// These strings are the keys the clip names are reflected under, so they have to match what
// templates use.
void SoldierAnimation::AnimationSet::Reflect(engine::Reflector& r) {
  r.Field("idle", idle);
  r.Field("walk_front", walk_front);
  r.Field("walk_front_left", walk_front_left);
  r.Field("walk_front_right", walk_front_right);
}

void SoldierAnimation::WeaponAnimationSet::Reflect(engine::Reflector& r) {
  r.Field("idle", idle);
  r.Field("fire", fire);
}

engine::Animation* SoldierAnimation::Clips() const { return soldierAnimationComponent.Get(); }

// An empty name, an absent animation component and a name without a state all count as no clip, so
// callers need just this one test before playing.
bool SoldierAnimation::HasClip(std::string_view name) const {
  const engine::Animation* clips = Clips();
  return !name.empty() && clips != nullptr && clips->State(name) != nullptr;
}

// The transform whose displacement gives the walking speed: the referenced soldier's, or the top
// of this body's hierarchy when the reference is empty.
engine::Transform* SoldierAnimation::Soldier() const {
  if (engine::GameObject* soldier = playerNetwork.Get()) return &soldier->GetTransform();
  return GetTransform().Root();
}

// The identity rotation marks a spine that is not calibrated yet; BendSpine leaves the bones alone
// while it stands.
bool SoldierAnimation::Calibrated() const { return startParentRotationQ != engine::Quat(1, 0, 0, 0); }

// Names without a state are skipped, so a template may leave clips out. A mixed clip takes spine2
// as its mixing transform, which is why that bone has to be assigned before Setup runs.
void SoldierAnimation::Configure(std::string_view clip, bool loop, int layer, bool mixed) {
  engine::Animation* clips = Clips();
  engine::AnimationState* state = clips != nullptr && !clip.empty() ? clips->State(clip) : nullptr;
  if (state == nullptr) return;
  state->wrapMode = loop ? engine::WrapMode::Loop : engine::WrapMode::Once;
  state->layer = layer;
  if (mixed && spine2) state->AddMixingTransform(spine2->GetTransform());
}

// --- set-up ---

void SoldierAnimation::FindMotion() {
  if (!motion) motion = engine::Ref<SoldierMotion>(GetComponentInParent<SoldierMotion>());
}

// Returns false when there is no motion; the copied fields then keep their last values and the
// callers stop.
bool SoldierAnimation::ReadMotion() {
  const SoldierMotion* m = motion.Get();
  if (m == nullptr) return false;
  movementState = m->movementState;
  isMoving = m->isMoving;
  return true;
}

const engine::GameObject* SoldierAnimation::AimCamera() const {
  const SoldierMotion* m = motion.Get();
  return m != nullptr ? m->aimCamera.Get() : nullptr;
}

void SoldierAnimation::Setup() {
  // This comes first because HasClip and Configure reach the clips through it.
  soldierAnimationComponent = engine::Ref<engine::Animation>(GetComponent<engine::Animation>());
  FindMotion();
  if (engine::Animation* clips = Clips()) clips->playAutomatically = false;
  for (const WeaponAnimationSet* set : {&normalSet, &pistolSet, &knifeSet}) {
    // A weapon set counts only as a pair: if its idle or its fire clip is absent, neither is
    // configured.
    if (!HasClip(set->idle) || !HasClip(set->fire)) continue;
    Configure(set->idle, true, kWeaponIdleLayer, true);
    Configure(set->fire, false, kFireLayer, true);
  }
  for (const AnimationSet* set : {&standingSet, &crouchSet})
    for (const std::string* clip : {&set->idle, &set->walk_front, &set->walk_front_left, &set->walk_front_right})
      Configure(*clip, true, 0, false);
  Configure(reload, false, kReloadLayer, true);
  Configure(jumpPose, true, 0, false);
  for (const std::string& fall : killedFalls) Configure(fall, false, 0, false);

  // Starting values that agree with each other: ChooseLegs also pairs slow walking with the
  // standing set.
  movementState = FPSController::kSlowWalking;
  currentAnimationSet = standingSet;
  if (engine::Animation* clips = Clips(); clips != nullptr && HasClip(standingSet.idle))
    clips->SampleClip(clips->State(standingSet.idle)->Clip(), 0);
  Invoke(kRecalculateBoneRotations, kCalibrationDelay);
  InvokeRepeating(kCalculatePlayerSpeed, 0, kSpeedPeriod);
  // Set last, since it lets LateUpdate and the speed timer work with the clips, and tells
  // PlayKillAnimation that the falls are already configured.
  doneSetup = true;
}

void SoldierAnimation::CalculatePlayerSpeed() {
  if (!doneSetup || !ReadMotion()) return;
  if (!isMoving) {
    // Zero speeds keep ChooseLegs on the idle clip and leave no stale stride for the next walk.
    speed = forwardSpeed = strafeSpeed = 0;
    velocity = {0, 0, 0};
    return;
  }
  const engine::Transform* soldier = Soldier();
  const engine::Vec3 position = soldier->Position();
  const engine::Vec3 d = position - lastPosition;
  lastPosition = position;
  const float dt = GetEngine().GetTime().deltaTime;
  if (!(dt > 0) || !engine::math::IsFinite(d)) return;
  velocity = d / dt;
  speed = glm::length(d) / dt;
  // The motion says moving but the soldier has not shifted since the last measurement; the forward
  // and strafe values stay, so the walk does not flicker to idle.
  if (!(speed > 0)) return;
  const engine::Vec3 local = soldier->InverseTransformDirection(d);
  // These are shares of a distance, not rates, so the thresholds depend on kSpeedPeriod. A shift
  // of 0.8 towards local -x gives a strafe of 0.488 and a forward of 0, which is then raised to
  // 0.488; ChooseLegs takes the front-left walk if both side clips exist.
  forwardSpeed = kStrideScale * local.z;
  strafeSpeed = -kStrideScale * local.x;
  // Pure sideways movement still walks forwards.
  if (std::abs(strafeSpeed) > kSideThreshold && std::abs(forwardSpeed) < kWalkThreshold)
    forwardSpeed = std::abs(strafeSpeed);
}

// Stores, for each spine bone, its rotation in the clips' pose together with the look rotation
// towards the aim point at the same moment. BendSpine later applies only the difference from this
// pair.
void SoldierAnimation::RecalculateBoneRotations() {
  if (!Object().ActiveInHierarchy() || !motion || !spine1 || !spine2) return;
  const engine::GameObject* camera = AimCamera();
  if (camera == nullptr) return;
  // The body's forward rather than the camera's, so a view pitched at this moment does not enter
  // the reference.
  const engine::Vec3 f = GetTransform().Forward();
  const engine::Vec3 c = camera->GetTransform().Position();
  // The timer runs before this frame's animation, when the spine still holds the last frame's
  // flinch: the clips' pose is taken instead, so that no flinch stays in the calibration.
  if (engine::Animation* clips = Clips()) clips->Sample();
  engine::Transform& lower = spine1->GetTransform();
  engine::Transform& upper = spine2->GetTransform();
  // BendSpine uses the same up vector and reach; if one side changes, the spine is bent even when
  // the aim matches the reference.
  const engine::Vec3 up = lower.Position() - upper.Position();
  startParentRotationQ = LookOrKeep(c + f * kAimReach - lower.Position(), up, startParentRotationQ);
  startChildRotationQ = lower.Rotation();
  startParentRotationQ2 = LookOrKeep(c + f * kAimReach - upper.Position(), up, startParentRotationQ2);
  startChildRotationQ2 = upper.Rotation();
  referenceRotation = startParentRotationQ2;
}

// --- per frame ---

const SoldierAnimation::WeaponAnimationSet& SoldierAnimation::SetFor(WeaponHold hold) const {
  const WeaponAnimationSet& set = hold == WeaponHold::Knife    ? knifeSet
                                  : hold == WeaponHold::Pistol ? pistolSet
                                                               : normalSet;
  // A pistol or knife set without an idle clip falls back to the normal set as a whole, its fire
  // clip included.
  return HasClip(set.idle) ? set : normalSet;
}

void SoldierAnimation::ChooseUpperBody() {
  const SoldierMotion* m = motion.Get();
  if (m == nullptr || m->weaponIndex < 0 || m->weaponHold == WeaponHold::None ||
      m->weaponIndex == previousSelectedWeapon)
    return;
  currentWeaponAnimationSet = SetFor(m->weaponHold);
  if (engine::Animation* clips = Clips(); clips != nullptr && HasClip(currentWeaponAnimationSet.idle))
    clips->Play(currentWeaponAnimationSet.idle);
  // Remembered even if no idle clip could be played, so each change of weapon is handled once and
  // the idle is not restarted every frame.
  previousSelectedWeapon = m->weaponIndex;
}

void SoldierAnimation::ChooseLegs() {
  engine::Animation* clips = Clips();
  std::string wanted;
  if (movementState == FPSController::kAirborne) {
    wanted = jumpPose;
  } else {
    if (movementState == FPSController::kWalking || movementState == FPSController::kSlowWalking) {
      currentAnimationSet = standingSet;
    } else if (movementState == FPSController::kCrouching) {
      currentAnimationSet = crouchSet;
    }  // climbing, and anything else, keeps the set
    const AnimationSet& set = currentAnimationSet;
    if (isMoving && std::abs(forwardSpeed) > kWalkThreshold) {
      // The side clips are used only as a pair; with one absent, the front walk serves both sides.
      const bool sides = HasClip(set.walk_front_left) && HasClip(set.walk_front_right);
      if (sides && strafeSpeed > kSideThreshold) {
        currentWalkAnimation = set.walk_front_left;
      } else if (sides && strafeSpeed < -kSideThreshold) {
        currentWalkAnimation = set.walk_front_right;
      } else {
        // Moving backwards also ends here, because the test above takes the absolute value; the
        // clip then gets a negative speed.
        currentWalkAnimation = set.walk_front;
      }
      if (engine::AnimationState* walk = clips != nullptr ? clips->State(currentWalkAnimation) : nullptr;
          walk != nullptr && walk->speed != forwardSpeed)
        walk->speed = forwardSpeed;
      wanted = currentWalkAnimation;
    } else {
      wanted = set.idle;
    }
  }
  currentAnimationToPlay = wanted;
  // The fade starts only on a change. A wanted clip that does not exist leaves the previous one
  // playing and is not recorded as played.
  if (currentAnimationToPlay != previousAnimationPlayed && clips != nullptr && HasClip(currentAnimationToPlay)) {
    clips->CrossFade(currentAnimationToPlay, kFadeSeconds);
    previousAnimationPlayed = currentAnimationToPlay;
  }
}

void SoldierAnimation::BendSpine() {
  const engine::GameObject* camera = AimCamera();
  if (!Calibrated() || camera == nullptr || !spine1 || !spine2) return;
  const engine::Transform& view = camera->GetTransform();
  const engine::Vec3 f = view.Forward();
  const engine::Vec3 c = view.Position();
  engine::Transform& lower = spine1->GetTransform();
  engine::Transform& upper = spine2->GetTransform();
  const engine::Vec3 up = lower.Position() - upper.Position();

  // The lower bone takes part of the pitch: with f.y at 0.5 its target rises by 0.4375, the upper
  // bone's by 1.25.
  const engine::Vec3 lowerTarget = c + engine::Vec3(f.x, kLowerSpinePitchShare * f.y, f.z) * kAimReach;
  const engine::Quat q = LookOrKeep(lowerTarget - lower.Position(), up, startParentRotationQ);
  // The first two factors are the turn from the reference aim to the present one, applied to the
  // bone's recorded rotation. With an unchanged aim they cancel out and the recorded rotation
  // comes back.
  lower.SetRotation(q * glm::inverse(startParentRotationQ) * startChildRotationQ);

  // The lower bone has to be turned first, because this aim is measured from where the upper bone
  // stands after that turn.
  const engine::Quat q2 = LookOrKeep(c + f * kAimReach - upper.Position(), up, startParentRotationQ2);
  upper.SetRotation(q2 * glm::inverse(startParentRotationQ2) * startChildRotationQ2);
  referenceRotation = q2;
}

void SoldierAnimation::Flinch() {
  if (!spine2 || currentHitPosition == engine::Vec2(0, 0)) return;
  engine::Transform& upper = spine2->GetTransform();
  // Once calibrated, BendSpine writes this rotation afresh each frame, so the offset does not pile
  // up.
  upper.SetEulerAngles(upper.EulerAngles() + engine::Vec3(currentHitPosition.x, currentHitPosition.y, 0));
}

void SoldierAnimation::LateUpdate() {
  // A killed soldier stops here, so that the fall plays without leg clips or aiming interfering.
  if (isKilled || !doneSetup || !ReadMotion()) return;
  ChooseUpperBody();
  ChooseLegs();
  BendSpine();
  Flinch();
}

// --- events ---

void SoldierAnimation::PlayFireAnimation() {
  engine::Animation* clips = Clips();
  if (isKilled || clips == nullptr || !HasClip(currentWeaponAnimationSet.fire)) return;
  // Without the rewind, a shot fired while the clip still plays would not start it again from the
  // beginning.
  clips->Rewind(currentWeaponAnimationSet.fire);
  clips->Play(currentWeaponAnimationSet.fire);
}

void SoldierAnimation::PlayReloadAnimation(float duration) {
  engine::Animation* clips = Clips();
  if (isKilled || clips == nullptr || !HasClip(reload)) return;
  // The clip is fitted to the reload time: 3 seconds of clip for a duration of 2 play at speed
  // 1.5.
  engine::AnimationState* state = clips->State(reload);
  clips->Rewind(reload);
  // A reload time that is not a positive number plays the clip as it is.
  state->speed = std::isfinite(duration) && duration > 0 ? state->Length() / duration : 1.0f;
  clips->Play(reload);
}

void SoldierAnimation::PlayKillAnimation() {
  if (!doneSetup) {
    // The local soldier's body, never set up: only its falls are needed.
    soldierAnimationComponent = engine::Ref<engine::Animation>(GetComponent<engine::Animation>());
    FindMotion();
    for (const std::string& fall : killedFalls) Configure(fall, false, 0, false);
  }
  isKilled = true;
  // Ends a flinch in progress, whose offset is no longer applied once isKilled is set.
  StopRoutine("HitMovement");
  engine::Animation* clips = Clips();
  if (clips == nullptr) return;
  clips->Stop();
  if (killedFalls.empty()) return;
  // Every fall of the list is as likely.
  const int pick = GetEngine().GetRandom().Range(0, static_cast<int>(killedFalls.size()));
  // Range leaves out its upper bound, so the pick is a valid index: 0, 1 or 2 for three falls.
  clips->Play(killedFalls[static_cast<std::size_t>(pick)]);
}

void SoldierAnimation::DoHitMovement() {
  // A hidden body (the local soldier's, or a copy not shown yet) and a falling one do not flinch.
  if (isKilled || !Object().ActiveInHierarchy()) return;
  engine::Random& random = GetEngine().GetRandom();
  const int pitch = random.Range(-kFlinchDegrees, kFlinchDegrees);
  const int yaw = random.Range(-kFlinchDegrees, kFlinchDegrees);
  hitPosition = {static_cast<float>(pitch), static_cast<float>(yaw)};
  // A new hit replaces the running flinch, but currentHitPosition is kept, so the spine moves on
  // from where it is without a jump.
  StopRoutine("HitMovement");
  StartRoutine(HitMovement(), "HitMovement");
}

// Moves currentHitPosition out to the hit offset and then back towards zero, one step a frame;
// Flinch is what puts it on the bone.
engine::Routine SoldierAnimation::HitMovement() {
  // Magnitudes are compared, not the distance between the offsets.
  while (std::abs(glm::length(hitPosition) - glm::length(currentHitPosition)) > 0.25f) {
    currentHitPosition =
        engine::math::Lerp(currentHitPosition, hitPosition, GetEngine().GetTime().deltaTime * kFlinchOutRate);
    co_await engine::NextFrame{};
  }
  // With the target at zero, the next loop's test measures just the size of the offset that is
  // left.
  hitPosition = {0, 0};
  while (std::abs(glm::length(hitPosition) - glm::length(currentHitPosition)) > 0.01f) {
    currentHitPosition =
        engine::math::Lerp(currentHitPosition, engine::Vec2(0, 0), GetEngine().GetTime().deltaTime * kFlinchBackRate);
    co_await engine::NextFrame{};
  }
}

void SoldierAnimation::Reflect(engine::Reflector& r) {
  r.Field("spine1", spine1);
  r.Field("spine2", spine2);
  r.Record("normalSet", normalSet);
  r.Record("pistolSet", pistolSet);
  r.Record("knifeSet", knifeSet);
  r.Record("standingSet", standingSet);
  r.Record("crouchSet", crouchSet);
  r.Field("reload", reload);
  r.Field("jumpPose", jumpPose);
  r.Field("killedFalls", killedFalls);
}

void SoldierAnimation::RegisterMethods(engine::MethodTable& t) {
  // Setup schedules both methods by these names, so the timers depend on their being registered
  // here under the same constants.
  t.Add(std::string(kCalculatePlayerSpeed), [this] { CalculatePlayerSpeed(); });
  t.Add(std::string(kRecalculateBoneRotations), [this] { RecalculateBoneRotations(); });
}

}  // namespace game
