/*
 * Turns a camera's fields, its transform and the display size into matrices, point conversions and
 * picking rays. Nothing is cached, so results follow those inputs as they stand at the call.
 * Conversions are layered: GUI calls flip y and go through the screen ones, which apply or undo
 * the viewport rectangle and go through viewport space. Out-of-range fields are corrected by
 * EffectivePlanes and ClampedRect on each use, and the fields themselves stay as set.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/core/reflect_enum.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/render/render_scene.h"

namespace engine {
namespace {

bool Finite(float v) { return std::isfinite(v); }

// The viewport rectangle kept inside the screen, as fractions.
Rect ClampedRect(const Rect& r) {
  // NaN and infinities become 0 here, because clamping alone need not remove a NaN.
  const auto unit = [](float v) { return Finite(v) ? math::Clamp01(v) : 0.0f; };
  const float x = unit(r.x), y = unit(r.y);
  // Width and height are cut to what remains beyond the corner: x 0.75 with width 0.5 leaves a
  // width of 0.25.
  return {x, y, std::min(unit(r.width), 1 - x), std::min(unit(r.height), 1 - y)};
}

// A depth that can be divided by: tiny depths keep their sign.
float Divisible(float z) {
  constexpr float kTiny = 1e-6f;
  if (std::fabs(z) >= kTiny) return z;
  return z < 0 ? -kTiny : kTiny;
}

}  // namespace

void Camera::EffectivePlanes(float& fov, float& nearPlane, float& farPlane) const {
  fov = Finite(fieldOfView) ? math::Clamp(fieldOfView, 0.01f, 179.0f) : 60.0f;
  nearPlane = Finite(nearClipPlane) ? std::max(nearClipPlane, 1e-4f) : 0.3f;
  // The far plane is derived from the corrected near plane, so near must be settled first. With
  // near 0.3 and far 0.1, far becomes 0.3 * 1.001 + 0.001 = 0.3013, which keeps the projection's
  // depth range from collapsing.
  farPlane = Finite(farClipPlane) ? std::max(farClipPlane, nearPlane * 1.001f + 1e-3f) : nearPlane + 1000.0f;
}

Vec2 Camera::ScreenSize() const {
  const Display& d = GetEngine().GetDisplay();
  return {static_cast<float>(std::max(d.Width(), 1)), static_cast<float>(std::max(d.Height(), 1))};
}

ViewportPixels Camera::PixelViewport() const {
  const Vec2 screen = ScreenSize();
  const Rect r = ClampedRect(viewportRect);
  // Edges are rounded, not sizes, so viewports that share an edge meet without gap or overlap. On
  // a 1001 pixel wide screen the left half spans 0 to 501 and the right half 501 to 1001.
  const int x0 = static_cast<int>(std::lround(r.x * screen.x));
  const int y0 = static_cast<int>(std::lround(r.y * screen.y));
  const int x1 = static_cast<int>(std::lround((r.x + r.width) * screen.x));
  const int y1 = static_cast<int>(std::lround((r.y + r.height) * screen.y));
  return {x0, y0, x1 - x0, y1 - y0};
}

float Camera::Aspect() const {
  const Vec2 screen = ScreenSize();
  const Rect r = ClampedRect(viewportRect);
  const float w = r.width * screen.x, h = r.height * screen.y;
  // An empty viewport yields 1, so the projection never divides by a zero aspect.
  return w > 0 && h > 0 ? w / h : 1.0f;
}

Mat4 Camera::ViewMatrix() const {
  const Transform& t = GetTransform();
  // The inverse of a rotation followed by a translation: move by the negated position first, then
  // turn back. The conjugate equals the inverse only for a unit quaternion, and the object's scale
  // plays no part.
  return glm::mat4_cast(glm::conjugate(t.Rotation())) * glm::translate(Mat4(1.0f), -t.Position());
}

Mat4 Camera::ProjectionMatrix() const {
  float fov, n, f;
  EffectivePlanes(fov, n, f);
  return glm::perspectiveLH_NO(fov * math::kDeg2Rad, Aspect(), n, f);
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  float fov, n, f;
  EffectivePlanes(fov, n, f);
  const Transform& t = GetTransform();
  const Vec3 c = glm::conjugate(t.Rotation()) * (world - t.Position());
  const float tanHalf = std::tan(fov * 0.5f * math::kDeg2Rad);
  const float z = Divisible(c.z);
  // With a 90 degree view (tanHalf 1), aspect 2 and camera-space point (1, 0, 2), x is 0.5 + 0.5 *
  // 1 / (2 * 1 * 2) = 0.625. The true depth is returned, not the adjusted divisor.
  return {0.5f + 0.5f * c.x / (z * tanHalf * Aspect()), 0.5f + 0.5f * c.y / (z * tanHalf), c.z};
}

Vec3 Camera::ViewportToCamera(Vec3 v) const {
  float fov, n, f;
  EffectivePlanes(fov, n, f);
  const float tanHalf = std::tan(fov * 0.5f * math::kDeg2Rad);
  // Undoes the projection at depth z: 0.625 at depth 2 gives (2 * 0.625 - 1) * 1 * 2 * 2 = 1
  // again. At z = 0 every viewport point collapses onto the camera's position.
  return {(2 * v.x - 1) * tanHalf * Aspect() * v.z, (2 * v.y - 1) * tanHalf * v.z, v.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
  const Transform& t = GetTransform();
  return t.Position() + t.Rotation() * ViewportToCamera(viewport);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const Vec3 v = WorldToViewportPoint(world);
  const Vec2 screen = ScreenSize();
  const Rect r = ClampedRect(viewportRect);
  return {(r.x + v.x * r.width) * screen.x, (r.y + v.y * r.height) * screen.y, v.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 s) const {
  const Vec2 screen = ScreenSize();
  const Rect r = ClampedRect(viewportRect);
  // The floor keeps an empty viewport from dividing by zero.
  const float w = std::max(r.width * screen.x, 1e-6f), h = std::max(r.height * screen.y, 1e-6f);
  return ViewportToWorldPoint({(s.x - r.x * screen.x) / w, (s.y - r.y * screen.y) / h, s.z});
}

Vec3 Camera::WorldToGuiPoint(Vec3 world) const {
  const Vec3 s = WorldToScreenPoint(world);
  return {s.x, ScreenSize().y - s.y, s.z};
}

Vec3 Camera::GuiToWorldPoint(Vec3 gui) const { return ScreenToWorldPoint({gui.x, ScreenSize().y - gui.y, gui.z}); }

Ray Camera::ViewportPointToRay(Vec2 viewport) const {
  float fov, n, f;
  EffectivePlanes(fov, n, f);
  const Transform& t = GetTransform();
  // The offset from the camera to the near plane serves as both ray start and direction. Its depth
  // is at least 1e-4, so it has a length to normalize by.
  const Vec3 onNear = t.Rotation() * ViewportToCamera({viewport.x, viewport.y, n});
  return {t.Position() + onNear, glm::normalize(onNear)};
}

Ray Camera::ScreenPointToRay(Vec2 s) const {
  const Vec2 screen = ScreenSize();
  const Rect r = ClampedRect(viewportRect);
  const float w = std::max(r.width * screen.x, 1e-6f), h = std::max(r.height * screen.y, 1e-6f);
  return ViewportPointToRay({(s.x - r.x * screen.x) / w, (s.y - r.y * screen.y) / h});
}

Ray Camera::GuiPointToRay(Vec2 gui) const { return ScreenPointToRay({gui.x, ScreenSize().y - gui.y}); }

void Camera::OnEnable() { GetEngine().Get<RenderScene>().Add(*this); }
void Camera::OnDisable() { GetEngine().Get<RenderScene>().Remove(*this); }

void Camera::Reflect(Reflector& r) {
  r.Field("fieldOfView", fieldOfView);
  r.Field("nearClipPlane", nearClipPlane);
  r.Field("farClipPlane", farClipPlane);
  r.Field("depth", depth);
  ReflectEnum(r, *this, "clearMode", clearMode, ClearMode::Nothing);
  r.Field("backgroundColor", backgroundColor);
  r.Field("viewportRect", viewportRect);
  // The unsigned mask passes through an int and is copied back afterwards, so a value written by
  // the reflector reaches the field. All bits set travels as -1 and returns unchanged.
  int mask = static_cast<int>(cullingMask);
  r.Field("cullingMask", mask);
  cullingMask = static_cast<std::uint32_t>(mask);
}

}  // namespace engine
