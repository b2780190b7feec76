#pragma once
// Quaternion helpers of the pose maths (internal to the animation module).
#include <cmath>

#include "engine/anim/animation_clip.h"
#include "engine/math/types.h"

namespace engine::anim {

// Keys whose dot product is above this (closer than about 3.6 degrees) are interpolated
// linearly and renormalised: that strays from the true arc by less than 0.0001 degrees, and it
// spares the trigonometry in the common case of densely keyed clips.
inline constexpr float kLinearBlendDot = 0.9995f;

// sin(x) for x in [0, pi/2], within 2.1e-7 of the true value: the odd Taylor polynomial through
// x^11, whose first omitted term is below 6e-8 there. Inline and free of library calls, it
// costs a dozen multiply-adds where sinf costs a call, and it gives the same bits on every
// machine whatever its maths library.
inline float SinUpToQuarterTurn(float x) {
  const float x2 = x * x;
  const float tail = 1.0f / 362880 + x2 * (-1.0f / 39916800);
  return x * (1.0f + x2 * (-1.0f / 6 + x2 * (1.0f / 120 + x2 * (-1.0f / 5040 + x2 * tail))));
}

// Spherical interpolation from key a to key b (prepared: b in a's hemisphere, a's arc known).
[[gnu::always_inline]] inline Quat SlerpKeys(const RotationKey& ka, const RotationKey& kb, float t) {
  const Quat& a = ka.value;
  const Quat& b = kb.value;
  if (ka.invSinTheta == 0) {
    Quat q(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
    const float inv = 1.0f / std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    return Quat(q.w * inv, q.x * inv, q.y * inv, q.z * inv);
  }
  // On the true arc the result is a unit quaternion by construction. Both angles lie within
  // [0, theta], and theta within [0, pi/2] since b is in a's hemisphere.
  const float wa = SinUpToQuarterTurn((1.0f - t) * ka.theta) * ka.invSinTheta;
  const float wb = SinUpToQuarterTurn(t * ka.theta) * ka.invSinTheta;
  return Quat(wa * a.w + wb * b.w, wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z);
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
