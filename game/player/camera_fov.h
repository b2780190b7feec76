#pragma once
// Makes the camera on its object copy the field of view of a reference camera every frame, so
// that the weapon camera zooms with the view camera when aiming changes the view's field of view.
#include <string_view>

#include "engine/core/component.h"

namespace engine {
class Camera;
}

namespace game {

class CameraFOV : public engine::Behaviour<CameraFOV> {
 public:
  static constexpr std::string_view kTypeName = "CameraFOV";
  std::string_view TypeName() const override { return kTypeName; }

  engine::Ref<engine::Camera> refCamera;  // the camera whose field of view is copied
  engine::Ref<engine::Camera> thisCamera;  // the camera on this object, found at creation

  void Awake() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;
};

}  // namespace game
