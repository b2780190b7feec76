#pragma once
// The arithmetic of the first-person controller, free of objects and physics so that every rule
// can be checked on its own: input smoothing and the diagonal rule, slopes and sliding, walking
// and climbing velocities, and falling damage.
#include <array>
#include <cstdint>
#include <optional>

#include "engine/math/types.h"

namespace game::movement {

// Rates, in "fraction per second" as the frame's Lerp factors use them.
inline constexpr float kInputSmoothing = 9;
inline constexpr float kDiagonalSmoothing = 19;
inline constexpr float kSlowDownRecovery = 5;
inline constexpr float kViewKickRecovery = 5;
inline constexpr float kSlideMomentumDecay = 1.5f;
inline constexpr float kDeadGlideDecay = 1.5f;
inline constexpr float kSlideAcceleration = 0.015f;  // per degree of slope
// Both axes deflected: the input scale settles here, so a diagonal is not faster than a straight.
inline constexpr float kDiagonalFactor = 0.75f;
// Sideways and into-the-ladder speeds on a ladder are the climbing speed divided by this.
inline constexpr float kLadderCrossDivisor = 1.75f;
// A jump off a ladder pushes away from it at this speed.
inline constexpr float kLadderJumpBack = 3.5f;
// The controller reports moving above this speed.
inline constexpr float kMovingSpeed = 0.15f;
// Falling damage per unit of height fallen, and the body-part and direction codes of a fall.
inline constexpr float kFallDamagePerUnit = 5;
inline constexpr std::int32_t kFallBodyPart = -35;
inline constexpr std::int32_t kNoHitDirection = -1;
// The view's roll when falling damage is taken, in degrees.
inline constexpr float kFallViewRoll = 7;
inline constexpr float kFallSlowDown = 0.35f;

// The slow-walk condition: both raw axes below half deflection, and a run slower than the walk.
bool IsSlowWalk(engine::Vec2 raw, float runSpeed, float walkSpeed);

// The smoothed input of the controller and its scale.
struct SmoothedInput {
  float inputX = 0;
  float inputY = 0;
  float inputModifyFactor = 0;
};

// One frame of smoothing towards the raw axes (`raw.x` strafe, `raw.y` forward), the diagonal
// rule, and the recovery of `fallSlowDown` towards 1, which then scales the stored input factor.
void SmoothInput(SmoothedInput& s, float& fallSlowDown, engine::Vec2 raw, bool limitDiagonalSpeed, float dt);

// Angle in degrees between a ground normal and world up.
float SlopeAngle(engine::Vec3 normal);

// The unit direction down the slope of `normal`: (n.x, -n.y, n.z) made orthogonal to n. None
// when that direction is degenerate (a flat or vertical normal, or one that is not a number),
// and then the soldier walks instead of sliding.
std::optional<engine::Vec3> DownSlope(engine::Vec3 normal);

// The walking velocity: `rotation` applied to (x * factor, -antiBump, y * factor), times speed.
engine::Vec3 WalkVelocity(const engine::Quat& rotation, const SmoothedInput& s, float antiBump, float speed);

// Looking down at or below the threshold turns forward input into climbing down.
bool ClimbsDown(float cameraForwardY, float climbDownThreshold);

// The velocity on a ladder: the ladder's rotation applied to (sideways, climb, into the ladder).
engine::Vec3 LadderVelocity(const engine::Quat& ladderRotation, engine::Vec3 climbingDirection, const SmoothedInput& s,
                            float ladderSpeed, bool climbDown);

// The jump off a ladder: up at the jump speed and back away from the ladder.
engine::Vec3 LadderJumpVelocity(const engine::Quat& ladderRotation, float sideways, float jumpSpeed);

// A landing after a fall from `fallStartLevel` to `height` hurts when more than the threshold
// was fallen.
bool LandingHurts(float fallStartLevel, float height, float fallingDamageThreshold);

// The damage record of a fall: the negated damage (5 per unit, truncated towards zero), the fall
// body-part code and no hit direction. The damage is kept within what a record can carry.
std::array<std::int32_t, 3> FallDamageRecord(float fallDistance);

}  // namespace game::movement
