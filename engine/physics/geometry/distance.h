#pragma once
// Exact distance between the cores of two shapes (points, segments, boxes) by the
// Gilbert-Johnson-Keerthi method, and the contact between the full shapes: their gap when apart,
// their penetration (by separating axes) when they overlap.
#include "engine/physics/geometry/shapes.h"

namespace engine::physics {

struct CoreDistance {
  Vec3 onA{0, 0, 0};  // closest point of A's core
  Vec3 onB{0, 0, 0};  // closest point of B's core
  float distance = 0;
  bool intersecting = false;  // the cores overlap; the points are then meaningless
};

// Distance between the cores of `a` (moved by `offsetA`) and `b`, radii left out.
CoreDistance DistanceBetweenCores(const Shape& a, Vec3 offsetA, const Shape& b);

struct Contact {
  // Unit direction that moves A away from B: from B's surface towards A.
  Vec3 normal{0, 1, 0};
  // Gap between the surfaces: positive apart, negative overlapping (minus the depth).
  float separation = 0;
  Vec3 pointOnB{0, 0, 0};  // B's surface point of the contact
  // True when B is a box and the contact lies on one of its edges or corners rather than inside
  // a face; the normal then is not the normal of any face.
  bool onEdge = false;
};

Contact ShapeContact(const Shape& a, const Shape& b);
// The same, for shapes whose cores' distance DistanceBetweenCores(a, Vec3(0), b) is known.
Contact ShapeContact(const Shape& a, const Shape& b, const CoreDistance& cores);

// Whether the two shapes overlap (touching is not overlapping).
[[nodiscard]] bool ShapesOverlap(const Shape& a, const Shape& b);

// True when the point `p` on (or near) box `box` lies on an edge or corner rather than inside a
// face.
[[nodiscard]] bool OnBoxEdge(const Shape& box, Vec3 p);

}  // namespace engine::physics
