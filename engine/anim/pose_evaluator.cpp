#include "engine/anim/pose_evaluator.h"

#include <algorithm>

#include "engine/anim/animation_clip.h"
#include "engine/anim/quat_math.h"

namespace engine::anim {
namespace {

constexpr float kWeightEpsilon = 1e-5f;

}  // namespace

void EvaluatePose(std::span<const StateSample> states, std::span<const BonePose> rest, std::span<BonePose> out) {
  const std::size_t count = states.size();
  for (std::size_t bone = 0; bone < out.size(); ++bone) {
    float leftRotation = 1;
    float leftPosition = 1;
    Quat rotation(0, 0, 0, 0);
    Vec3 position(0, 0, 0);
    bool anyRotation = false;
    bool anyPosition = false;

    for (std::size_t first = 0; first < count && (leftRotation > kWeightEpsilon || leftPosition > kWeightEpsilon);) {
      const int layer = states[first].layer;
      std::size_t end = first;
      float sumRotation = 0;
      float sumPosition = 0;
      for (; end < count && states[end].layer == layer; ++end) {
        const StateSample& s = states[end];
        const int track = s.trackOfBone[bone];
        if (track < 0) continue;
        const BoneTrack& t = s.clip->Tracks()[static_cast<std::size_t>(track)];
        if (t.HasRotation()) sumRotation += s.weight;
        if (t.HasPosition()) sumPosition += s.weight;
      }
      const bool takeRotation = sumRotation > 0 && leftRotation > kWeightEpsilon;
      const bool takePosition = sumPosition > 0 && leftPosition > kWeightEpsilon;
      if (takeRotation || takePosition) {
        const float layerRotation = std::min(sumRotation, 1.0f) * leftRotation;
        const float layerPosition = std::min(sumPosition, 1.0f) * leftPosition;
        for (std::size_t i = first; i < end; ++i) {
          const StateSample& s = states[i];
          const int track = s.trackOfBone[bone];
          if (track < 0) continue;
          const auto ti = static_cast<std::size_t>(track);
          const BoneTrack& t = s.clip->Tracks()[ti];
          if (takeRotation && t.HasRotation()) {
            const Quat q = AnimationClip::SampleRotation(t, s.time, s.rotationCursors + ti);
            AccumulateRotation(rotation, q, s.weight / sumRotation * layerRotation);
          }
          if (takePosition && t.HasPosition()) {
            const Vec3 p = AnimationClip::SamplePosition(t, s.time, s.positionCursors + ti);
            position += p * (s.weight / sumPosition * layerPosition);
          }
        }
        if (takeRotation) {
          leftRotation -= layerRotation;
          anyRotation = true;
        }
        if (takePosition) {
          leftPosition -= layerPosition;
          anyPosition = true;
        }
      }
      first = end;
    }

    BonePose& o = out[bone];
    o.writeRotation = anyRotation;
    o.writePosition = anyPosition;
    if (anyRotation) {
      if (leftRotation > kWeightEpsilon) AccumulateRotation(rotation, rest[bone].rotation, leftRotation);
      o.rotation = NormalizedOrIdentity(rotation);
    }
    if (anyPosition) {
      if (leftPosition > kWeightEpsilon) position += rest[bone].position * leftPosition;
      o.position = position;
    }
  }
}

}  // namespace engine::anim
