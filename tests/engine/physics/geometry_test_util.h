#pragma once
// Rotations for geometry tests that run without the engine: yaw about y of pitch about x of
// roll about z, in degrees.
#include <glm/gtc/quaternion.hpp>

#include "engine/math/types.h"

namespace engine::physics {

inline Quat Turn(float pitchX, float yawY, float rollZ) {
  return glm::angleAxis(glm::radians(yawY), Vec3(0, 1, 0)) * glm::angleAxis(glm::radians(pitchX), Vec3(1, 0, 0)) *
         glm::angleAxis(glm::radians(rollZ), Vec3(0, 0, 1));
}

}  // namespace engine::physics
