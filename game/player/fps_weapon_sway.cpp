/*
 * Derives turn rates from the change in the two look angles and eases the weapon pivot towards a
 * tilt proportional to them. It runs in LateUpdate, after the looks have updated their angles.
 * Both rates must exist before either old angle advances, so a turn made in a skipped frame is
 * counted in the next one.
 */
#include "game/player/fps_weapon_sway.h"

#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/math/mathf.h"
#include "game/player/fps_mouse_look.h"
#include "game/player/look_rules.h"

namespace game {

void FPSWeaponSway::LateUpdate() {
  const float dt = GetEngine().GetTime().deltaTime;
  const FPSMouseLook* pitch = XBasedMouseLook.Get();
  const FPSMouseLook* yaw = YBasedMouseLook.Get();
  engine::GameObject* pivot = swayPivot.Get();
  if (pitch == nullptr || yaw == nullptr || pivot == nullptr) return;
  const std::optional<float> pitchRate = look::TurnRate(oldX, pitch->rotationY, dt);
  const std::optional<float> yawRate = look::TurnRate(oldY, yaw->rotationX, dt);
  if (!pitchRate || !yawRate) return;
  difX = *pitchRate;
  oldX = pitch->rotationY;
  difY = *yawRate;
  oldY = yaw->rotationX;
  engine::Transform& t = pivot->GetTransform();
  const engine::Quat goal = engine::math::Euler(difX * multiplier, difY * multiplier, 0);
  // The clamp keeps a slow frame from overshooting: 0.25 s at speed 5 gives 1.25, which becomes 1
  // and lands on the goal.
  t.SetLocalRotation(engine::math::Slerp(t.LocalRotation(), goal, engine::math::Clamp01(dt * speed)));
}

void FPSWeaponSway::Reflect(engine::Reflector& r) {
  r.Field("XBasedMouseLook", XBasedMouseLook);
  r.Field("YBasedMouseLook", YBasedMouseLook);
  r.Field("swayPivot", swayPivot);
  r.Field("multiplier", multiplier);
  r.Field("speed", speed);
}

}  // namespace game
