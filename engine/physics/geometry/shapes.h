#pragma once
// World-space shapes: spheres, capsules (a segment with a radius) and oriented boxes, with their
// axis-aligned bounds. Plain values, no engine involved.
#include <cstdint>

#include "engine/math/types.h"

namespace engine::physics {

struct Aabb {
  Vec3 min{0, 0, 0};
  Vec3 max{0, 0, 0};

  bool Overlaps(const Aabb& o) const {
    return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z &&
           max.z >= o.min.z;
  }
  bool Contains(const Aabb& o) const {
    return min.x <= o.min.x && min.y <= o.min.y && min.z <= o.min.z && max.x >= o.max.x && max.y >= o.max.y &&
           max.z >= o.max.z;
  }
  Aabb Union(const Aabb& o) const { return {glm::min(min, o.min), glm::max(max, o.max)}; }
  Aabb Expanded(float margin) const { return {min - Vec3(margin), max + Vec3(margin)}; }
  // Grown to contain the box moved by `d` as well.
  Aabb Swept(Vec3 d) const { return {glm::min(min, min + d), glm::max(max, max + d)}; }
  // Half the surface area: the cost measure of the bounding-volume tree.
  float HalfArea() const {
    Vec3 e = max - min;
    return e.x * e.y + e.y * e.z + e.z * e.x;
  }
};

// A ray with a unit direction.
struct Ray {
  Vec3 origin{0, 0, 0};
  Vec3 direction{0, 0, 1};
};

enum class ShapeKind : std::uint8_t { Sphere, Capsule, Box };

// One convex shape. Every shape is a core (a point, a segment or a box) grown by `radius`:
// a sphere is a point with a radius, a capsule a segment with a radius, a box has radius 0.
struct Shape {
  ShapeKind kind = ShapeKind::Sphere;
  Vec3 center{0, 0, 0};  // sphere and box centre, capsule segment midpoint
  // Box: its three unit axes. Capsule: axis[0] is the unit segment direction.
  Vec3 axis[3] = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)};
  // Box: half extents along its axes. Capsule: halfExtents.x is half the segment length.
  Vec3 halfExtents{0, 0, 0};
  float radius = 0;  // sphere and capsule

  static Shape MakeSphere(Vec3 center, float radius);
  // Segment from `a` to `b` (the centres of the end caps).
  static Shape MakeCapsule(Vec3 a, Vec3 b, float radius);
  static Shape MakeBox(Vec3 center, Quat rotation, Vec3 halfExtents);

  float HalfSegment() const { return halfExtents.x; }
  Vec3 SegmentA() const { return center - axis[0] * halfExtents.x; }
  Vec3 SegmentB() const { return center + axis[0] * halfExtents.x; }
  Aabb Bounds() const;
  Shape Translated(Vec3 d) const {
    Shape s = *this;
    s.center += d;
    return s;
  }
  // The point of the shape farthest along `direction` (need not be unit).
  Vec3 Support(Vec3 direction) const;
  // Whether `p` lies inside the shape (the boundary counts as outside).
  [[nodiscard]] bool ContainsPoint(Vec3 p) const;
};

}  // namespace engine::physics
