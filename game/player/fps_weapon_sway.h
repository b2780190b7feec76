#pragma once
// Tilts the holder of the first-person weapons by how fast the view turns: the pitch look's turn
// rate about x, the yaw look's about y, eased towards at `speed` per second. A frame without
// elapsed time leaves the holder as it is, and a yaw that wraps past 360 degrees counts as the
// small turn it is.
#include <string_view>

#include "engine/core/component.h"

namespace game {

class FPSMouseLook;

class FPSWeaponSway : public engine::Behaviour<FPSWeaponSway> {
 public:
  static constexpr std::string_view kTypeName = "FPSWeaponSway";
  std::string_view TypeName() const override { return kTypeName; }

  engine::Ref<FPSMouseLook> XBasedMouseLook;  // the pitch look, on the view camera
  engine::Ref<FPSMouseLook> YBasedMouseLook;  // the yaw look, on the soldier's root
  engine::ObjectRef swayPivot;  // holds the first-person weapons
  float oldX = 0, difX = 0;  // last pitch and its rate, degrees and degrees per second
  float oldY = 0, difY = 0;  // last yaw and its rate
  float multiplier = 1;
  float speed = 5;

  void LateUpdate() override;
  void Reflect(engine::Reflector& r) override;
};

}  // namespace game
