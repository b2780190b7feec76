#pragma once
// The third-person soldier's animation: legs (idle, walks, strafes, the jump pose), the upper
// body (the weapon's idle, fire, reload), the spine bent towards the aim point, a short flinch
// when hit and a death fall. It sits on the body object, beside the engine's Animation that
// plays the clips, inside the soldier object. On another peer's copy it runs all the time,
// driven by the replicated movement state and moving flag; on the local soldier the body is
// hidden while alive and shows only the fall.
//
// The body reads its soldier's motion (movement state, moving, the weapon in hand and how it is
// held, the aim camera) from the SoldierMotion on the soldier's root, which the replication and
// the inventory fill on every copy; without one it does nothing but its death fall. Clips are
// named by their state names on the Animation; a name with no state is an absent clip.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/types.h"
#include "game/player/soldier_motion.h"

namespace engine {
class Animation;
}

namespace game {

class SoldierAnimation : public engine::Behaviour<SoldierAnimation>, public SoldierBody {
 public:
  static constexpr std::string_view kTypeName = "SoldierAnimation";
  std::string_view TypeName() const override { return kTypeName; }

  static constexpr float kFadeSeconds = 0.3f;
  static constexpr float kSpeedPeriod = 0.15f;  // how often the movement is measured
  static constexpr float kCalibrationDelay = 0.15f;
  static constexpr std::string_view kCalculatePlayerSpeed = "CalculatePlayerSpeed";
  static constexpr std::string_view kRecalculateBoneRotations = "RecalculateBoneRotations";
  // The upper-body layers, above the legs on layer 0.
  static constexpr int kWeaponIdleLayer = 3;
  static constexpr int kReloadLayer = 4;
  static constexpr int kFireLayer = 5;

  // Leg clips of one stance; the two side walks may be absent.
  struct AnimationSet {
    std::string idle, walk_front, walk_front_left, walk_front_right;
    void Reflect(engine::Reflector& r);
  };
  // Upper-body clips of one kind of weapon.
  struct WeaponAnimationSet {
    std::string idle, fire;
    void Reflect(engine::Reflector& r);
  };

  // --- set by the template ---
  engine::ObjectRef spine1;  // lower spine bone
  engine::ObjectRef spine2;  // upper spine bone, root of the upper-body layers
  WeaponAnimationSet normalSet, pistolSet, knifeSet;
  AnimationSet standingSet, crouchSet;
  std::string reload;
  std::string jumpPose;
  std::vector<std::string> killedFalls;

  // --- set by the replication ---
  engine::ObjectRef playerNetwork;  // the soldier object, whose movement is measured
  engine::Ref<SoldierMotion> motion;  // found on the soldier's root at set-up
  // --- copied from the motion at each use ---
  int movementState = 0;  // the movement controller's states: 0 walk, 1 slow, 2 crouch, 3 air, 4 ladder
  bool isMoving = false;

  // --- state ---
  WeaponAnimationSet currentWeaponAnimationSet;
  AnimationSet currentAnimationSet;
  std::string currentWalkAnimation;
  int previousSelectedWeapon = -1;
  float forwardSpeed = 0;  // signed, the walk's playback speed
  float strafeSpeed = 0;  // signed, positive to the soldier's left
  engine::Vec3 velocity{0, 0, 0};
  float speed = 0;
  engine::Vec3 lastPosition{0, 0, 0};
  engine::Ref<engine::Animation> soldierAnimationComponent;
  bool isKilled = false;
  engine::Vec2 hitPosition{0, 0};  // flinch target, degrees (x pitch, y yaw)
  engine::Vec2 currentHitPosition{0, 0};
  std::string currentAnimationToPlay, previousAnimationPlayed;
  engine::Quat referenceRotation{1, 0, 0, 0};
  engine::Quat startParentRotationQ{1, 0, 0, 0}, startChildRotationQ{1, 0, 0, 0};
  engine::Quat startParentRotationQ2{1, 0, 0, 0}, startChildRotationQ2{1, 0, 0, 0};
  bool doneSetup = false;

  // --- interface ---
  // Prepares the clips and starts measuring the movement (once per remote copy).
  void Setup() override;
  void PlayFireAnimation() override;
  // Plays the reload so that it lasts `duration` seconds.
  void PlayReloadAnimation(float duration) override;
  void PlayKillAnimation() override;
  void DoHitMovement() override;
  void CalculatePlayerSpeed();
  void RecalculateBoneRotations();
  engine::Routine HitMovement();

  // Calibrated: the spine follows the aim.
  bool Calibrated() const;

  void LateUpdate() override;
  void Reflect(engine::Reflector& r) override;
  void RegisterMethods(engine::MethodTable& t) override;

 private:
  engine::Animation* Clips() const;
  bool HasClip(std::string_view name) const;
  void Configure(std::string_view clip, bool loop, int layer, bool mixed);
  const WeaponAnimationSet& SetFor(WeaponHold hold) const;
  // Copies the soldier motion's state and moving flag; false when there is no motion to follow.
  bool ReadMotion();
  const engine::GameObject* AimCamera() const;
  void FindMotion();
  void ChooseUpperBody();
  void ChooseLegs();
  void BendSpine();
  void Flinch();
  engine::Transform* Soldier() const;
};

}  // namespace game
