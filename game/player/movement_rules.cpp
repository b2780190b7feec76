/*
 * Turns input, ground normals and heights into velocities and fall damage. The state that lasts
 * between frames, the smoothed input and the fall slow-down, belongs to the caller; SmoothInput
 * advances it, and the walking and ladder velocities read the result, so smoothing comes first in
 * a frame. Velocities are built in local axes (x sideways, y up, z forward) and then turned by the
 * given rotation.
 */
#include "game/player/movement_rules.h"

#include <cmath>

#include "engine/math/mathf.h"

namespace game::movement {
namespace {

bool Finite(engine::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

using engine::Vec3;
using engine::math::Lerp;

bool IsSlowWalk(engine::Vec2 raw, float runSpeed, float walkSpeed) {
  return std::fabs(raw.x) < 0.5f && std::fabs(raw.y) < 0.5f && runSpeed < walkSpeed;
}

void SmoothInput(SmoothedInput& s, float& fallSlowDown, engine::Vec2 raw, bool limitDiagonalSpeed, float dt) {
  s.inputY = Lerp(s.inputY, raw.y, dt * kInputSmoothing);
  s.inputX = Lerp(s.inputX, raw.x, dt * kInputSmoothing);
  const float target = raw.y != 0 && raw.x != 0 && limitDiagonalSpeed ? kDiagonalFactor : 1.0f;
  s.inputModifyFactor = Lerp(s.inputModifyFactor, target, dt * kDiagonalSmoothing);
  fallSlowDown = Lerp(fallSlowDown, 1.0f, dt * kSlowDownRecovery);
  // The scaled factor is stored and the next frame smooths on from it, so a slow-down is felt over
  // several frames.
  s.inputModifyFactor *= fallSlowDown;
}

float SlopeAngle(Vec3 normal) { return engine::math::Angle(normal, Vec3(0, 1, 0)); }

std::optional<Vec3> DownSlope(Vec3 normal) {
  if (!Finite(normal)) return std::nullopt;
  const float length = glm::length(normal);
  if (!(length > 1e-6f)) return std::nullopt;
  const Vec3 n = normal / length;
  // For the unit normal (0.6, 0.8, 0) the flipped one is (0.6, -0.8, 0) and the dot product -0.28,
  // leaving (0.768, -0.576, 0), which scales to (0.8, -0.6, 0). For (0, 1, 0) nothing is left,
  // hence the length test below.
  const Vec3 flipped(normal.x, -normal.y, normal.z);
  const Vec3 along = flipped - n * glm::dot(flipped, n);
  const float alongLength = glm::length(along);
  if (!(alongLength >= 1e-4f)) return std::nullopt;
  return along / alongLength;
}

Vec3 WalkVelocity(const engine::Quat& rotation, const SmoothedInput& s, float antiBump, float speed) {
  return rotation * Vec3(s.inputX * s.inputModifyFactor, -antiBump, s.inputY * s.inputModifyFactor) * speed;
}

bool ClimbsDown(float cameraForwardY, float climbDownThreshold) { return !(cameraForwardY > climbDownThreshold); }

Vec3 LadderVelocity(const engine::Quat& ladderRotation, Vec3 climbingDirection, const SmoothedInput& s,
                    float ladderSpeed, bool climbDown) {
  // Only the y of this product is used. Climbing down negates it alone, so the push into the
  // ladder keeps the sign of the forward input.
  Vec3 climb = climbingDirection * s.inputY * ladderSpeed * s.inputModifyFactor;
  if (climbDown) climb = -climb;
  const float cross = ladderSpeed / kLadderCrossDivisor;
  return ladderRotation * Vec3(s.inputModifyFactor * s.inputX * cross, climb.y, s.inputModifyFactor * s.inputY * cross);
}

Vec3 LadderJumpVelocity(const engine::Quat& ladderRotation, float sideways, float jumpSpeed) {
  return ladderRotation * Vec3(sideways, jumpSpeed, -kLadderJumpBack);
}

bool LandingHurts(float fallStartLevel, float height, float fallingDamageThreshold) {
  return height < fallStartLevel - fallingDamageThreshold;
}

std::array<std::int32_t, 3> FallDamageRecord(float fallDistance) {
  // Far more than any health; keeps the truncation inside the integer's range.
  constexpr double kMostDamage = 1e6;
  // A fall of 4.3 units gives 21.5, cut to 21 and recorded as -21. A negative or NaN distance ends
  // as 0.
  double damage = std::trunc(static_cast<double>(fallDistance) * kFallDamagePerUnit);
  if (!(damage > 0)) damage = 0;
  if (damage > kMostDamage) damage = kMostDamage;
  return {-static_cast<std::int32_t>(damage), kFallBodyPart, kNoHitDirection};
}

}  // namespace game::movement
