#pragma once
// Quaternion helpers of the pose maths (internal to the animation module).
#include <cmath>

#include "engine/math/types.h"

namespace engine::anim {

// Spherical interpolation along the shorter arc. Keys closer than about 3.6 degrees are
// interpolated linearly and renormalised: the difference is below float precision there, and it
// spares the trigonometry in the common case of densely keyed clips.
inline Quat SlerpShortest(const Quat& a, Quat b, float t) {
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  if (d < 0) {
    b = -b;
    d = -d;
  }
  float wa;
  float wb;
  if (d > 0.9995f) {
    wa = 1.0f - t;
    wb = t;
  } else {
    const float theta = std::acos(d);
    const float s = 1.0f / std::sin(theta);
    wa = std::sin((1.0f - t) * theta) * s;
    wb = std::sin(t * theta) * s;
  }
  Quat q(wa * a.w + wb * b.w, wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z);
  const float n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  return Quat(q.w / n, q.x / n, q.y / n, q.z / n);
}

// Adds `weight` of `q` to a running sum of rotations, keeping the terms in one hemisphere so
// that q and -q (the same rotation) never cancel out.
inline void AccumulateRotation(Quat& sum, const Quat& q, float weight) {
  const float d = sum.x * q.x + sum.y * q.y + sum.z * q.z + sum.w * q.w;
  const float w = d < 0 ? -weight : weight;
  sum.w += w * q.w;
  sum.x += w * q.x;
  sum.y += w * q.y;
  sum.z += w * q.z;
}

// The unit rotation of an accumulated sum; identity for a zero sum.
inline Quat NormalizedOrIdentity(const Quat& q) {
  const float n2 = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
  if (!(n2 > 1e-20f)) return Quat(1, 0, 0, 0);
  const float inv = 1.0f / std::sqrt(n2);
  return Quat(q.w * inv, q.x * inv, q.y * inv, q.z * inv);
}

}  // namespace engine::anim
