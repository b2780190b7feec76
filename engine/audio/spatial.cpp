#include "engine/audio/spatial.h"

#include <algorithm>
#include <cmath>

namespace engine::audio {
namespace {

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

float DistanceAttenuation(float distance, float minDistance, float maxDistance) {
  const float lo = std::max(Finite(minDistance, 1.0f), 0.001f);
  const float hi = std::max(Finite(maxDistance, lo), lo);
  const float d = std::clamp(Finite(distance, hi), lo, hi);
  return lo / d;
}

SpatialGain ComputeSpatialGain(const SpatialInput& in) {
  SpatialGain g;
  const float blend = std::clamp(Finite(in.spatialBlend, 0.0f), 0.0f, 1.0f);
  const float volume = std::max(Finite(in.volume, 0.0f), 0.0f);
  const Vec3 toSource = in.sourcePosition - in.listenerPosition;
  g.distance = std::sqrt(toSource.x * toSource.x + toSource.y * toSource.y + toSource.z * toSource.z);
  g.attenuation = DistanceAttenuation(g.distance, in.minDistance, in.maxDistance);
  g.gain = volume * ((1.0f - blend) + blend * g.attenuation);
  float side = 0;
  if (g.distance > 1e-4f) {
    const float r = in.listenerRight.x * toSource.x + in.listenerRight.y * toSource.y + in.listenerRight.z * toSource.z;
    side = std::clamp(Finite(r / g.distance, 0.0f), -1.0f, 1.0f);
  }
  g.pan = side * blend;
  // Balance law: the centre keeps both channels at full gain, a hard pan silences one side.
  g.left = g.gain * (1.0f - std::max(g.pan, 0.0f));
  g.right = g.gain * (1.0f + std::min(g.pan, 0.0f));
  return g;
}

}  // namespace engine::audio
