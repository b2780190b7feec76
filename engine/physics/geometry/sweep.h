#pragma once
// A shape moved along a straight line against another shape: the first time of contact.
#include "engine/physics/geometry/distance.h"
#include "engine/physics/geometry/shapes.h"

namespace engine::physics {

struct SweepHit {
  float fraction = 0;  // of the displacement travelled before contact, in [0, 1]
  Vec3 normal{0, 1, 0};  // unit, from the target towards the moving shape at contact
  Vec3 point{0, 0, 0};  // on the target's surface
  bool onEdge = false;  // the target is a box touched on an edge or corner
  bool startedInside = false;  // the shapes already overlapped; normal and depth from there
  float depth = 0;  // overlap at the start (when startedInside)
};

// Moves `moving` by `displacement` against `target` and reports the first contact. Shapes that
// already touch (gap within `touchSlop`) or overlap block only a motion towards the target; a
// motion along or away from it passes.
[[nodiscard]] bool Sweep(const Shape& moving, Vec3 displacement, const Shape& target, SweepHit& hit,
                         float touchSlop = 1e-4f);

// The swept bounds of `moving`, grown by `touchSlop`: Sweep finds nothing against a target whose
// bounds they miss, so that a caller casting against many targets can test the boxes first.
Aabb SweptBounds(const Shape& moving, Vec3 displacement, float touchSlop = 1e-4f);
// Sweep for a target whose bounds overlap SweptBounds(moving, displacement, touchSlop).
// `atStart`, when given, is DistanceBetweenCores(moving, Vec3(0), target), which a caller that
// casts the same shape several times from one place need work out only once.
bool SweepOverlapping(const Shape& moving, Vec3 displacement, const Shape& target, SweepHit& hit,
                      float touchSlop = 1e-4f, const CoreDistance* atStart = nullptr);

}  // namespace engine::physics
