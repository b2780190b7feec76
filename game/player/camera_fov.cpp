/*
 * Each frame copies the reference camera's field of view into the camera found at creation; while
 * either one is missing, the frame changes nothing.
 */
#include "game/player/camera_fov.h"

#include "engine/core/reflect.h"
#include "engine/render/camera.h"

namespace game {

void CameraFOV::Awake() { thisCamera = GetComponent<engine::Camera>(); }

void CameraFOV::Update() {
  engine::Camera* own = thisCamera.Get();
  const engine::Camera* reference = refCamera.Get();
  if (own != nullptr && reference != nullptr) own->fieldOfView = reference->fieldOfView;
}

void CameraFOV::Reflect(engine::Reflector& r) { r.Field("refCamera", refCamera); }

}  // namespace game
