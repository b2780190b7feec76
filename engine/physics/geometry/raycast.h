#pragma once
// Rays against single shapes. A ray that starts inside a shape does not hit that shape: a shot
// fired from within a volume passes out of it and meets what lies beyond. Touching the surface
// (a tangent ray, a ray along a face) counts as a hit.
#include "engine/physics/geometry/shapes.h"

namespace engine::physics {

struct RayHit {
  float distance = 0;
  Vec3 normal{0, 0, 0};  // unit, facing the ray's origin side
};

[[nodiscard]] bool RaySphere(const Ray& ray, float maxDistance, Vec3 center, float radius, RayHit& hit);
[[nodiscard]] bool RayCapsule(const Ray& ray, float maxDistance, Vec3 a, Vec3 b, float radius, RayHit& hit);
[[nodiscard]] bool RayBox(const Ray& ray, float maxDistance, const Shape& box, RayHit& hit);
[[nodiscard]] bool RayShape(const Ray& ray, float maxDistance, const Shape& shape, RayHit& hit);

// Slab test for the broad phase: the distance at which the ray enters the box (0 when it starts
// inside), if that is within [0, maxDistance]. `inverseDirection` comes from SafeInverse.
// Inline: the tree walk makes two of these per node it visits.
inline bool RayAabb(Vec3 origin, Vec3 inverseDirection, float maxDistance, const Aabb& box, float& enter) {
  // Branch-free slabs. The inverse direction must be finite (see SafeInverse): a zero direction
  // component then gives a huge factor, and a product with zero instead of a NaN.
  const float x0 = (box.min.x - origin.x) * inverseDirection.x, x1 = (box.max.x - origin.x) * inverseDirection.x;
  const float y0 = (box.min.y - origin.y) * inverseDirection.y, y1 = (box.max.y - origin.y) * inverseDirection.y;
  const float z0 = (box.min.z - origin.z) * inverseDirection.z, z1 = (box.max.z - origin.z) * inverseDirection.z;
  const float loX = x1 < x0 ? x1 : x0, hiX = x0 < x1 ? x1 : x0;
  const float loY = y1 < y0 ? y1 : y0, hiY = y0 < y1 ? y1 : y0;
  const float loZ = z1 < z0 ? z1 : z0, hiZ = z0 < z1 ? z1 : z0;
  const float inXY = loX < loY ? loY : loX, inZ0 = loZ < 0.0f ? 0.0f : loZ;
  const float in = inXY < inZ0 ? inZ0 : inXY;
  const float outXY = hiY < hiX ? hiY : hiX, outZ = maxDistance < hiZ ? maxDistance : hiZ;
  const float out = outZ < outXY ? outZ : outXY;
  enter = in;
  return in <= out;
}
// 1 / direction per axis, with zero components replaced by a tiny value of the same sign so
// that every factor stays finite.
Vec3 SafeInverse(Vec3 direction);

}  // namespace engine::physics
