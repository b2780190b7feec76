#pragma once
// What a soldier's third-person body reads of its soldier, and the events it is told of. The
// soldier's replication writes the motion on every copy (from the stream on a remote copy, from
// the movement controller on the local soldier), the inventory the weapon in hand at each switch
// (a remote copy switches when its stream names another weapon), and the replication tells the
// body of each shot, reload, hit and death through `SoldierBody`, which the body's animation
// implements. The body finds the motion on the soldier's root with
// GetComponentInParent<SoldierMotion>() and keeps a Ref to it.
#include <string_view>

#include "engine/core/component.h"
#include "engine/math/types.h"

namespace game {

// How the weapon in hand is held, which picks the upper body's clips.
enum class WeaponHold : int { None = 0, Rifle = 1, Pistol = 2, Knife = 3 };

class SoldierMotion : public engine::Behaviour<SoldierMotion> {
 public:
  static constexpr std::string_view kTypeName = "SoldierMotion";
  std::string_view TypeName() const override { return kTypeName; }

  // The movement controller's numbers.
  static constexpr int kWalking = 0, kSlowWalking = 1, kCrouching = 2, kAirborne = 3, kClimbing = 4;

  int movementState = kWalking;
  // On a remote copy: more than 0.1 units from the newest received position; on the local
  // soldier: the controller moves it.
  bool isMoving = false;
  // Velocity of the shown soldier over the last frame, in units per second.
  engine::Vec3 velocity{0, 0, 0};
  bool playerKilled = false;
  int weaponIndex = -1;  // global index of the weapon in hand, -1 for none
  WeaponHold weaponHold = WeaponHold::None;
  // The soldier's view camera, turned towards its owner's aim point on remote copies; its
  // position and forward axis are what the spine bends towards.
  engine::ObjectRef aimCamera;
  // Degrees above the horizon the view points (negative below).
  float aimPitch = 0;

  bool Crouching() const { return movementState == kCrouching; }
  bool Grounded() const { return movementState != kAirborne && movementState != kClimbing; }
  bool Climbing() const { return movementState == kClimbing; }
};

// The third-person body's animation, as the soldier's replication and damage call it.
class SoldierBody {
 public:
  virtual ~SoldierBody() = default;
  // Once on each remote copy, after the motion is filled in for the first time.
  virtual void Setup() = 0;
  // Each third-person shot.
  virtual void PlayFireAnimation() = 0;
  // A reload lasting `seconds`.
  virtual void PlayReloadAnimation(float seconds) = 0;
  // The death fall, on every copy of a dying soldier (the local one included).
  virtual void PlayKillAnimation() = 0;
  // A flinch, on remote copies that take damage.
  virtual void DoHitMovement() = 0;
};

}  // namespace game
