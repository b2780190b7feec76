/*
 * Turns positions and velocities into channel gains and a pitch factor, without keeping state
 * between calls. ComputeSpatialGain measures the distance, gets its fade from DistanceAttenuation
 * and mixes that with the plain volume, while DopplerFactor works on its own. Non-finite settings
 * are replaced before they can spread into the results.
 */
#include "engine/audio/spatial.h"

#include <algorithm>
#include <cmath>

namespace engine::audio {
namespace {

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

float DistanceAttenuation(float distance, float minDistance, float maxDistance) {
  // The floor of 0.001 keeps the division below defined, and `hi` is never under `lo`, as
  // std::clamp requires. With 2 and 50, a distance of 10 gives 0.2 and 100 gives 0.04.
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
  // A source on top of the listener has no direction, so it stays centred.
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

float DopplerFactor(Vec3 sourcePosition, Vec3 sourceVelocity, Vec3 listenerPosition, Vec3 listenerVelocity,
                    float level) {
  const float k = std::isfinite(level) ? std::max(level, 0.0f) : 0.0f;
  const Vec3 toListener = listenerPosition - sourcePosition;
  const float distance =
      std::sqrt(toListener.x * toListener.x + toListener.y * toListener.y + toListener.z * toListener.z);
  if (k == 0 || !(distance > 1e-4f)) return 1.0f;
  const Vec3 u = toListener / distance;
  const float sourceToward = k * (sourceVelocity.x * u.x + sourceVelocity.y * u.y + sourceVelocity.z * u.z);
  // `u` points from source to listener, so a listener moving along it is receding; hence the
  // minus.
  const float listenerToward = -k * (listenerVelocity.x * u.x + listenerVelocity.y * u.y + listenerVelocity.z * u.z);
  const float below = kSpeedOfSound - sourceToward;
  // The negated test catches NaN too.
  if (!(below > kSpeedOfSound * 0.25f)) return 2.0f;  // at or beyond the speed of sound
  const float f = (kSpeedOfSound + listenerToward) / below;
  return std::isfinite(f) ? std::clamp(f, 0.5f, 2.0f) : 1.0f;
}

}  // namespace engine::audio
