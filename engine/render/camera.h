#pragma once
// A camera: a perspective view from its object's position along its forward axis (+z), with
// +y up. The aspect ratio is that of its viewport on the game's render resolution (the engine's
// Display), never of a window.
//
// Coordinate spaces of the conversions below:
// - viewport: x and y from 0 to 1 across the camera's viewport, from its bottom-left corner;
// - screen: pixels of the render resolution from the bottom-left corner (the canvas's and the
//   input's convention);
// - GUI: pixels of the render resolution from the top-left corner (the immediate-mode GUI's);
// - in every point, z is the distance in world units in front of the camera along its forward
//   axis: a point behind the camera has z < 0 (its x and y are then mirrored, as projection
//   makes them).
//
// The main camera of a scene is the first camera, in the order they were switched on, that is
// enabled on an active object tagged "MainCamera" (RenderScene::MainCamera).
#include <cstdint>

#include "engine/core/component.h"
#include "engine/math/types.h"
#include "engine/render/render_list.h"

namespace engine {

inline constexpr std::string_view kMainCameraTag = "MainCamera";

struct Ray {
  Vec3 origin{0, 0, 0};
  Vec3 direction{0, 0, 1};  // unit length
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera final : public Behaviour<Camera> {
 public:
  float fieldOfView = 60;  // vertical, degrees; kept within (0, 180) when used
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  // Lower depths are drawn first; a later camera draws over them.
  int depth = 0;
  ClearMode clearMode = ClearMode::Sky;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1};  // for ClearMode::SolidColor
  // The part of the render resolution drawn into, as fractions from the bottom-left.
  Rect viewportRect{0, 0, 1, 1};
  std::uint32_t cullingMask = ~0u;  // bit n: objects on layer n are drawn

  // --- the view, from the transform and the display as they are now ---
  ViewportPixels PixelViewport() const;
  float Aspect() const;
  // The field of view and planes as used: finite, the view within [0.01, 179] degrees, the near
  // plane positive and the far plane beyond it.
  void EffectivePlanes(float& fov, float& nearPlane, float& farPlane) const;
  // World to camera space (see render_list.h for the conventions).
  Mat4 ViewMatrix() const;
  // Camera space to OpenGL clip space.
  Mat4 ProjectionMatrix() const;

  // --- conversions (spaces in the header comment) ---
  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 WorldToGuiPoint(Vec3 world) const;
  Vec3 GuiToWorldPoint(Vec3 gui) const;
  // Rays from the near plane through the point, away from the camera.
  Ray ViewportPointToRay(Vec2 viewport) const;
  Ray ScreenPointToRay(Vec2 screen) const;
  Ray GuiPointToRay(Vec2 gui) const;

  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;
  static constexpr std::string_view kTypeName = "Camera";
  std::string_view TypeName() const override { return kTypeName; }

 private:
  // Camera-space point from a viewport point.
  Vec3 ViewportToCamera(Vec3 viewport) const;
  Vec2 ScreenSize() const;
};

}  // namespace engine
