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

bool RaySphere(const Ray& ray, float maxDistance, Vec3 center, float radius, RayHit& hit);
bool RayCapsule(const Ray& ray, float maxDistance, Vec3 a, Vec3 b, float radius, RayHit& hit);
bool RayBox(const Ray& ray, float maxDistance, const Shape& box, RayHit& hit);
bool RayShape(const Ray& ray, float maxDistance, const Shape& shape, RayHit& hit);

// Slab test for the broad phase: the distance at which the ray enters the box (0 when it starts
// inside), if that is within [0, maxDistance]. `inverseDirection` comes from SafeInverse.
bool RayAabb(Vec3 origin, Vec3 inverseDirection, float maxDistance, const Aabb& box, float& enter);
// 1 / direction per axis, with zero components replaced by a tiny value of the same sign so
// that every factor stays finite.
Vec3 SafeInverse(Vec3 direction);

}  // namespace engine::physics
