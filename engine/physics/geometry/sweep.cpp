#include "engine/physics/geometry/sweep.h"

#include "engine/physics/geometry/distance.h"

namespace engine::physics {

bool Sweep(const Shape& moving, Vec3 displacement, const Shape& target, SweepHit& hit, float touchSlop) {
  if (!SweptBounds(moving, displacement, touchSlop).Overlaps(target.Bounds())) return false;
  return SweepOverlapping(moving, displacement, target, hit, touchSlop);
}

Aabb SweptBounds(const Shape& moving, Vec3 displacement, float touchSlop) {
  return moving.Bounds().Swept(displacement).Expanded(touchSlop);
}

// Conservative advancement: the gap between two convex shapes, one of them translated along a
// line, is a convex function of the travelled fraction, so each step of gap / closing speed
// lands at or before the contact and never passes it.
bool SweepOverlapping(const Shape& moving, Vec3 displacement, const Shape& target, SweepHit& hit, float touchSlop,
                      const CoreDistance* atStart) {
  const float reach = moving.radius + target.radius;
  const float length = glm::length(displacement);
  float t = 0;
  Vec3 normal(0, 1, 0);
  for (int iter = 0; iter < 40; ++iter) {
    CoreDistance d;
    if (iter > 0) {
      d = DistanceBetweenCores(moving, displacement * t, target);
    } else {
      d = atStart != nullptr ? *atStart : DistanceBetweenCores(moving, Vec3(0), target);
    }
    if (d.intersecting || d.distance <= 1e-6f) {
      if (t > 0) break;  // reached with no radius left to stop on: contact here
      Contact c = ShapeContact(moving, target, d);
      if (glm::dot(displacement, c.normal) >= 0) return false;  // already apart-bound
      hit = {0, c.normal, c.pointOnB, c.onEdge, true, -c.separation};
      return true;
    }
    normal = (d.onA - d.onB) / d.distance;
    float gap = d.distance - reach;
    if (gap <= touchSlop) {
      if (t == 0) {
        // Touching or overlapping from the start: only a motion into the target is blocked.
        if (glm::dot(displacement, normal) >= -1e-6f * length) return false;
        hit.startedInside = gap < -touchSlop;
        hit.depth = hit.startedInside ? -gap : 0;
      } else {
        hit.startedInside = false;
        hit.depth = 0;
      }
      hit.fraction = t;
      hit.normal = normal;
      hit.point = d.onB + normal * target.radius;
      hit.onEdge = target.kind == ShapeKind::Box && OnBoxEdge(target, d.onB);
      return true;
    }
    float closing = -glm::dot(displacement, normal);
    if (closing <= 1e-9f) return false;  // moving apart or alongside
    t += gap / closing;
    if (t > 1) return false;
  }
  // Not converged (a grazing approach): stop here, short of the contact.
  hit = {t, normal, target.Support(normal), false, false, 0};
  hit.onEdge = target.kind == ShapeKind::Box && OnBoxEdge(target, hit.point);
  return true;
}

}  // namespace engine::physics
