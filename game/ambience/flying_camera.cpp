/*
 * Moves its object along a path built from its points. Awake sets the start time and builds the
 * path; each LateUpdate then adds scaled frame time and applies the pose.
 */
#include "game/ambience/flying_camera.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/core/reflect_enum.h"
#include "engine/math/mathf.h"

namespace game {
void FlyingCamera::RebuildPath() {
  // The path keeps its own positions and timing, so edited points count only after this call.
  // travelled_ is left alone, and the flight goes on from the same time.
  path_.emplace(points, mode);
  Apply();
}

void FlyingCamera::Awake() {
  travelled_ = std::isfinite(startTime) ? startTime : 0;
  RebuildPath();
}

void FlyingCamera::LateUpdate() {
  const float dt = GetEngine().GetTime().deltaTime;
  const float rate = std::isfinite(playbackSpeed) ? playbackSpeed : 0;
  travelled_ += double(dt) * rate;
  Apply();
}

void FlyingCamera::Apply() {
  if (!path_ || path_->Empty()) return;
  const FlightPose pose = path_->At(travelled_);
  engine::Transform& t = GetTransform();
  t.SetPosition(pose.position);
  t.SetRotation(engine::math::LookRotation(pose.direction));
}

void FlyingCamera::Reflect(engine::Reflector& r) {
  r.Field("points", points);
  engine::ReflectEnum(r, *this, "mode", mode, FlightMode::Once);
  r.Field("playbackSpeed", playbackSpeed);
  r.Field("startTime", startTime);
}

}  // namespace game
