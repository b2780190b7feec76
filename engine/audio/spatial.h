#pragma once
// How loud a source is for the listener, and where it sits between the speakers.
#include "engine/math/types.h"

namespace engine::audio {

// Inverse-distance rolloff, clamped: full volume up to `minDistance`, minDistance / distance
// beyond it, and no further fading past `maxDistance` (which keeps the curve continuous).
float DistanceAttenuation(float distance, float minDistance, float maxDistance);

struct SpatialInput {
  Vec3 sourcePosition{0, 0, 0};
  Vec3 listenerPosition{0, 0, 0};
  Vec3 listenerRight{1, 0, 0};
  float volume = 1;
  float spatialBlend = 0;  // 0 plain (no distance, no pan), 1 fully positional
  float minDistance = 1;
  float maxDistance = 500;
};

struct SpatialGain {
  float distance = 0;
  float attenuation = 1;  // distance part only
  float gain = 0;  // volume × the blend of plain and attenuated
  float pan = 0;  // -1 left .. 1 right, scaled by the spatial blend
  float left = 0;  // channel gains: gain × balance
  float right = 0;
};

SpatialGain ComputeSpatialGain(const SpatialInput& in);

inline constexpr float kSpeedOfSound = 343.0f;  // world units (metres) per second

// Pitch factor of a moving source for a moving listener: above 1 while they approach each
// other. `level` scales the effect (0 none, 1 natural); the result is kept within [0.5, 2] so
// that a teleport does not become a shriek.
float DopplerFactor(Vec3 sourcePosition, Vec3 sourceVelocity, Vec3 listenerPosition, Vec3 listenerVelocity,
                    float level);

}  // namespace engine::audio
