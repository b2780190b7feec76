#pragma once
// Turns the shared look input into view rotation. One instance on the soldier's root turns it
// about the vertical axis (MouseX), one on the view camera tilts the view and takes the weapon's
// recoil (MouseY), and one on the map's overview camera approaches and then orbits a target: the
// death camera that shows the killer (MouseOrbit).
#include <string_view>

#include "engine/core/component.h"
#include "engine/math/types.h"

namespace game {

class FPSMouseLook : public engine::Behaviour<FPSMouseLook> {
 public:
  static constexpr std::string_view kTypeName = "FPSMouseLook";
  std::string_view TypeName() const override { return kTypeName; }

  enum RotationAxes : int { MouseX = 0, MouseY = 1, MouseOrbit = 2 };

  RotationAxes axes = MouseX;
  engine::ObjectRef target;  // the orbit's centre
  float currentSensitivityX = 1.5f;
  float currentSensitivityY = 1.5f;
  float sensitivityX = 1.5f;
  float sensitivityY = 1.5f;
  float minimumY = -60;
  float maximumY = 60;
  float rotationX = 0;  // yaw, degrees
  float rotationY = 0;  // pitch, degrees: up in MouseY, down in MouseOrbit
  float minimumX = -360;
  float maximumX = 360;
  engine::Quat originalRotation{1, 0, 0, 0};
  bool doingRecoil = false;
  float recoilAmount = 0.15f;
  float tempRecoil = 0;
  float distance = 5;
  bool reachedTarget = false;

  // One recoil kick; a kick while the ramp runs restarts it from zero.
  void Recoil();
  // Points the orbit at a new target (approaching it afresh), or at none (the camera stays).
  void AssignTarget(engine::GameObject* t1);
  static float ClampAngle(float angle, float min, float max);

  engine::Routine SmoothRecoil();
  engine::Routine MoveToTarget();

  void Awake() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;
};

}  // namespace game
