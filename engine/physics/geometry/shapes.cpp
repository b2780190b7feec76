/*
 * Builds spheres, capsules and boxes in world space and works out their bounds, farthest points
 * and containment. Each factory fills the fields its kind uses and leaves the rest at their
 * defaults; the queries then switch on the kind and read those same fields. Axes must therefore
 * stay unit length and extents non-negative, since the queries use dot products with the axes
 * directly as distances.
 */
#include "engine/physics/geometry/shapes.h"

#include <cmath>

namespace engine::physics {

Shape Shape::MakeSphere(Vec3 center, float radius) {
  Shape s;
  s.kind = ShapeKind::Sphere;
  s.center = center;
  s.radius = radius;
  return s;
}

Shape Shape::MakeCapsule(Vec3 a, Vec3 b, float radius) {
  Shape s;
  s.kind = ShapeKind::Capsule;
  s.center = (a + b) * 0.5f;
  Vec3 d = b - a;
  float len = glm::length(d);
  // A capsule of zero length is a sphere; it keeps the up axis so that its direction is defined.
  s.axis[0] = len > 0 ? d / len : Vec3(0, 1, 0);
  // Segment (0,0,0) to (0,4,0) gives centre (0,2,0), axis (0,1,0) and half length 2, from which
  // SegmentA and SegmentB rebuild the ends.
  s.halfExtents = Vec3(len * 0.5f, 0, 0);
  s.radius = radius;
  return s;
}

Shape Shape::MakeBox(Vec3 center, Quat rotation, Vec3 halfExtents) {
  Shape s;
  s.kind = ShapeKind::Box;
  s.center = center;
  rotation = glm::normalize(rotation);
  s.axis[0] = rotation * Vec3(1, 0, 0);
  s.axis[1] = rotation * Vec3(0, 1, 0);
  s.axis[2] = rotation * Vec3(0, 0, 1);
  // A negative extent would make ContainsPoint reject every point.
  s.halfExtents = glm::abs(halfExtents);
  return s;
}

Aabb Shape::Bounds() const {
  switch (kind) {
    case ShapeKind::Sphere: return {center - Vec3(radius), center + Vec3(radius)};
    case ShapeKind::Capsule: {
      Vec3 a = SegmentA(), b = SegmentB();
      return {glm::min(a, b) - Vec3(radius), glm::max(a, b) + Vec3(radius)};
    }
    case ShapeKind::Box: {
      // Extent along each world axis: the sum of the box axes' projections.
      Vec3 e =
          glm::abs(axis[0]) * halfExtents.x + glm::abs(axis[1]) * halfExtents.y + glm::abs(axis[2]) * halfExtents.z;
      // Half extents (1,1,1) turned 45 degrees about z give e of about (1.41, 1.41, 1).
      return {center - e, center + e};
    }
  }
  return {};
}

Vec3 Shape::Support(Vec3 direction) const {
  float len = glm::length(direction);
  Vec3 unit = len > 0 ? direction / len : Vec3(0, 1, 0);
  switch (kind) {
    case ShapeKind::Sphere: return center + unit * radius;
    case ShapeKind::Capsule: return (glm::dot(direction, axis[0]) >= 0 ? SegmentB() : SegmentA()) + unit * radius;
    case ShapeKind::Box: {
      Vec3 p = center;
      // A zero dot product picks the positive side, so a direction square to a face yields one of
      // its corners.
      for (int i = 0; i < 3; ++i) p += axis[i] * (glm::dot(direction, axis[i]) >= 0 ? halfExtents[i] : -halfExtents[i]);
      return p;
    }
  }
  return center;
}

bool Shape::ContainsPoint(Vec3 p) const {
  switch (kind) {
    case ShapeKind::Sphere: {
      Vec3 d = p - center;
      return glm::dot(d, d) < radius * radius;
    }
    case ShapeKind::Capsule: {
      // With half length 2, a point 3 along the axis clamps to 2 and is measured from the end
      // cap's centre.
      float t = glm::clamp(glm::dot(p - center, axis[0]), -halfExtents.x, halfExtents.x);
      Vec3 d = p - (center + axis[0] * t);
      return glm::dot(d, d) < radius * radius;
    }
    case ShapeKind::Box: {
      Vec3 d = p - center;
      for (int i = 0; i < 3; ++i)
        if (std::fabs(glm::dot(d, axis[i])) >= halfExtents[i]) return false;
      return true;
    }
  }
  return false;
}

}  // namespace engine::physics
