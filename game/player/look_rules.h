#pragma once
// The arithmetic of the look components, free of objects so that each rule can be checked on its
// own: angle wrapping and limits, the sensitivity in effect, the recoil ramp, the orbit camera's
// pose, and the weapon sway's turn rates.
#include <optional>

#include "engine/math/types.h"

namespace game::look {

// The options window's slider range and its default; a stored value outside it is brought in.
inline constexpr float kMinSensitivity = 0.1f;
inline constexpr float kMaxSensitivity = 7.0f;
inline constexpr float kDefaultSensitivity = 1.5f;
// Recoil ramp rates: fast while the step is below two thirds of its target, slower after.
inline constexpr float kRecoilFastRate = 15;
inline constexpr float kRecoilSlowRate = 9;
inline constexpr float kRecoilStopMargin = 0.05f;
// The death camera's approach: units per second, and how close counts as arrived.
inline constexpr float kApproachSpeed = 79;
inline constexpr float kArrivedDistance = 0.1f;
// The pitch the death camera takes on a new target: looking down this many degrees.
inline constexpr float kOrbitPitch = 25;

// An angle below -360 gains 360, then one above 360 loses 360; the result is clamped to
// [min, max].
float ClampAngle(float angle, float min, float max);

// The sensitivity the look uses: the stored one inside the slider's range, the default when it
// is not a number.
float UsableSensitivity(float stored);

// Zooming in slows the look in proportion to the field of view; a zoom ratio that is not a
// positive number counts as none.
float ZoomedSensitivity(float sensitivity, float currentFOV, float defaultFOV);

// One frame of the recoil ramp: the step grows towards `recoilAmount`. Returns false, without
// changing it, once the step is within the stop margin of its target (the ramp is over).
bool RecoilStep(float& tempRecoil, float recoilAmount, float dt);

// The orbit camera's rotation for a pitch (positive looks down) and a yaw, and the point
// `distance` units behind the target along that view.
engine::Quat OrbitRotation(float pitch, float yaw);
engine::Vec3 OrbitPosition(engine::Vec3 target, const engine::Quat& rotation, float distance);

// The turn rate in degrees per second between two angles a frame apart, measured the short way
// round (so a yaw that wraps from 359.5 to 0.5 turned by 1 degree). None for a frame without
// elapsed time.
std::optional<float> TurnRate(float previous, float current, float dt);

}  // namespace game::look
