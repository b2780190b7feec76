/*
 * Stateless arithmetic for the look components; only RecoilStep changes anything, the step its
 * caller passes by reference. Guards such as !(dt > 0) are negated comparisons so that NaN is
 * refused too.
 */
#include "game/player/look_rules.h"

#include <cmath>

#include "engine/math/mathf.h"

namespace game::look {

float ClampAngle(float angle, float min, float max) {
  // At most one turn is added or taken off: 400 becomes 40, while 800 becomes 440 and is left to
  // the clamp.
  if (angle < -360) angle += 360;
  if (angle > 360) angle -= 360;
  return engine::math::Clamp(angle, min, max);
}

float UsableSensitivity(float stored) {
  if (!std::isfinite(stored)) return kDefaultSensitivity;
  return engine::math::Clamp(stored, kMinSensitivity, kMaxSensitivity);
}

float ZoomedSensitivity(float sensitivity, float currentFOV, float defaultFOV) {
  const float ratio = currentFOV / defaultFOV;
  if (!std::isfinite(ratio) || !(ratio > 0)) return sensitivity;
  return sensitivity * ratio;
}

bool RecoilStep(float& tempRecoil, float recoilAmount, float dt) {
  if (!(tempRecoil < recoilAmount - kRecoilStopMargin)) return false;
  // With a target of 3 the fast rate holds below 2 and the slow one from there to 2.95, where the
  // guard above ends the ramp.
  const float rate = tempRecoil < recoilAmount / 1.5f ? kRecoilFastRate : kRecoilSlowRate;
  tempRecoil = engine::math::Lerp(tempRecoil, recoilAmount, dt * rate);
  return true;
}

engine::Quat OrbitRotation(float pitch, float yaw) { return engine::math::Euler(pitch, yaw, 0); }

engine::Vec3 OrbitPosition(engine::Vec3 target, const engine::Quat& rotation, float distance) {
  return target + rotation * engine::Vec3(0, 0, -distance);
}

std::optional<float> TurnRate(float previous, float current, float dt) {
  if (!(dt > 0)) return std::nullopt;
  return engine::math::DeltaAngle(previous, current) / dt;
}

}  // namespace game::look
