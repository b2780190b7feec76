/*
 * Accumulates look input into yaw and pitch angles and rebuilds the rotation from them each frame,
 * so the angles, not the transform, are the state. Recoil works by adding to the pitch angle,
 * which the next Update shows. For the orbit, AssignTarget starts MoveToTarget, and reachedTarget
 * keeps Update away from the transform until that routine has finished its approach.
 */
#include "game/player/fps_mouse_look.h"

#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/core/reflect_enum.h"
#include "engine/math/mathf.h"
#include "engine/physics/rigidbody.h"
#include "game/player/look_rules.h"
#include "game/settings/game_settings.h"

namespace game {
namespace {

constexpr std::string_view kMoveToTarget = "MoveToTarget";
constexpr std::string_view kSmoothRecoil = "SmoothRecoil";

}  // namespace

float FPSMouseLook::ClampAngle(float angle, float min, float max) { return look::ClampAngle(angle, min, max); }

void FPSMouseLook::Awake() {
  // The rotation comes from the angles alone, so physics must not turn the body as well.
  if (auto* body = GetComponent<engine::Rigidbody>()) body->SetFreezeRotation(true);
  originalRotation = GetTransform().LocalRotation();
}

void FPSMouseLook::Update() {
  const GameSettings& settings = Settings(GetEngine());
  if (settings.input.menuOpened()) return;
  const float stored = look::UsableSensitivity(settings.mouseSensitivity);
  if (currentSensitivityX != stored || currentSensitivityY != stored)
    currentSensitivityX = currentSensitivityY = stored;
  // Computed from the unzoomed value each frame, so the zoom factor does not compound over frames.
  sensitivityX = look::ZoomedSensitivity(currentSensitivityX, settings.currentFOV, settings.defaultFOV);
  sensitivityY = look::ZoomedSensitivity(currentSensitivityY, settings.currentFOV, settings.defaultFOV);
  const engine::Vec2 delta = settings.input.lookDirection();
  engine::Transform& self = GetTransform();

  switch (axes) {
    case MouseX:
      rotationX = ClampAngle(rotationX + delta.x * sensitivityX, minimumX, maximumX);
      self.SetLocalRotation(originalRotation * engine::math::AngleAxis(rotationX, engine::Vec3(0, 1, 0)));
      break;
    case MouseY:
      rotationY = ClampAngle(rotationY + delta.y * sensitivityY, minimumY, maximumY);
      // The minus sign makes a growing rotationY tilt the view up, so adding recoil to it raises
      // the aim.
      self.SetLocalRotation(originalRotation * engine::math::AngleAxis(-rotationY, engine::Vec3(1, 0, 0)));
      break;
    case MouseOrbit: {
      engine::GameObject* centre = target.Get();
      // While the approach runs, MoveToTarget owns the transform; moving it here too would snap
      // the camera to its orbit. A target that is gone leaves the camera where it is.
      if (!reachedTarget || centre == nullptr) break;
      rotationX = ClampAngle(rotationX + delta.x * sensitivityX, minimumX, maximumX);
      rotationY = ClampAngle(rotationY + delta.y * sensitivityY, minimumY, maximumY);
      const engine::Quat q = look::OrbitRotation(rotationY, rotationX);
      self.SetPositionAndRotation(look::OrbitPosition(centre->GetTransform().Position(), q, distance), q);
      break;
    }
  }
}

void FPSMouseLook::Recoil() {
  // Resetting the ramp is enough to restart a running kick. A second routine would add to the
  // pitch twice per frame.
  tempRecoil = 0;
  if (!doingRecoil) StartRoutine(SmoothRecoil(), std::string(kSmoothRecoil));
}

engine::Routine FPSMouseLook::SmoothRecoil() {
  doingRecoil = true;
  while (look::RecoilStep(tempRecoil, recoilAmount, GetEngine().GetTime().deltaTime)) {
    // The ramp's current value is added on every frame, so the kick is the sum of its steps:
    // values of 0.05 and 0.10 raise the view by 0.15.
    rotationY += tempRecoil;
    co_await engine::NextFrame();
  }
  doingRecoil = false;
}

void FPSMouseLook::AssignTarget(engine::GameObject* t1) {
  if (t1 != nullptr) {
    rotationX = t1->GetTransform().EulerAngles().y;
    rotationY = look::kOrbitPitch;
    target = t1;
    reachedTarget = false;
    // An approach to an earlier target is ended first, so only one routine moves the camera.
    StopRoutine(kMoveToTarget);
    StartRoutine(MoveToTarget(), std::string(kMoveToTarget));
  } else {
    StopRoutine(kMoveToTarget);
    rotationX = GetTransform().EulerAngles().y;
    rotationY = 0;
    target = nullptr;
    reachedTarget = true;
  }
}

engine::Routine FPSMouseLook::MoveToTarget() {
  const engine::Quat q = look::OrbitRotation(rotationY, rotationX);
  GetTransform().SetRotation(q);
  for (;;) {
    engine::GameObject* centre = target.Get();
    if (centre == nullptr) break;
    const engine::Vec3 goal = look::OrbitPosition(centre->GetTransform().Position(), q, distance);
    const engine::Vec3 at = GetTransform().Position();
    // Written as a negated comparison so that a distance that is NaN also ends the loop.
    if (!(glm::length(goal - at) > look::kArrivedDistance)) break;
    GetTransform().SetPosition(
        engine::math::MoveTowards(at, goal, GetEngine().GetTime().deltaTime * look::kApproachSpeed));
    co_await engine::NextFrame();
  }
  reachedTarget = true;
}

void FPSMouseLook::Reflect(engine::Reflector& r) {
  engine::ReflectEnum(r, *this, "axes", axes, MouseOrbit);
  r.Field("target", target);
  r.Field("minimumY", minimumY);
  r.Field("maximumY", maximumY);
  r.Field("minimumX", minimumX);
  r.Field("maximumX", maximumX);
  r.Field("recoilAmount", recoilAmount);
  r.Field("distance", distance);
}

}  // namespace game
