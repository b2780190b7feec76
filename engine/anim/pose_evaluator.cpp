#include "engine/anim/pose_evaluator.h"

#include <algorithm>

#include "engine/anim/clip_sampling.h"

namespace engine::anim {
namespace {

constexpr float kWeightEpsilon = 1e-5f;

// One channel (rotation or position) of one bone while the layers are walked.
template <class Value>
struct Channel {
  float left = 1;  // weight not yet taken by higher layers
  Value sum{};
  bool any = false;
  bool direct = false;  // one state took the whole weight: `sum` is its sample as it stands
};

}  // namespace

void EvaluatePose(std::span<const StateSample> states, std::span<const BonePose> rest, std::span<BonePose> out) {
  const std::size_t count = states.size();
  for (std::size_t bone = 0; bone < out.size(); ++bone) {
    Channel<Quat> rotation;
    rotation.sum = Quat(0, 0, 0, 0);
    rotation.left = rest[bone].writeRotation ? 1.0f : 0.0f;
    Channel<Vec3> position;
    position.sum = Vec3(0, 0, 0);
    position.left = rest[bone].writePosition ? 1.0f : 0.0f;

    for (std::size_t first = 0; first < count && (rotation.left > kWeightEpsilon || position.left > kWeightEpsilon);) {
      const int layer = states[first].layer;
      std::size_t end = first;
      float sumRotation = 0;
      float sumPosition = 0;
      int driversRotation = 0;
      int driversPosition = 0;
      for (; end < count && states[end].layer == layer; ++end) {
        const StateSample& s = states[end];
        const BoneBinding& b = s.bindings[bone];
        if (b.rotation) {
          sumRotation += s.weight;
          ++driversRotation;
        }
        if (b.position) {
          sumPosition += s.weight;
          ++driversPosition;
        }
      }
      const bool takeRotation = sumRotation > 0 && rotation.left > kWeightEpsilon;
      const bool takePosition = sumPosition > 0 && position.left > kWeightEpsilon;
      if (takeRotation || takePosition) {
        // The common case: the top layer that drives a bone is one state at full weight.
        const bool directRotation = takeRotation && !rotation.any && driversRotation == 1 && sumRotation >= 1;
        const bool directPosition = takePosition && !position.any && driversPosition == 1 && sumPosition >= 1;
        const float layerRotation = std::min(sumRotation, 1.0f) * rotation.left;
        const float layerPosition = std::min(sumPosition, 1.0f) * position.left;
        for (std::size_t i = first; i < end; ++i) {
          const StateSample& s = states[i];
          const BoneBinding& b = s.bindings[bone];
          if (b.track < 0) continue;
          const auto ti = static_cast<std::size_t>(b.track);
          const BoneTrack& t = s.tracks[ti];
          if (takeRotation && b.rotation) {
            const Quat q = SampleRotationAt(t, s.time, s.rotationCursors + ti);
            if (directRotation) {
              rotation.sum = q;
            } else {
              AccumulateRotation(rotation.sum, q, s.weight / sumRotation * layerRotation);
            }
          }
          if (takePosition && b.position) {
            const Vec3 p = SamplePositionAt(t, s.time, s.positionCursors + ti);
            if (directPosition) {
              position.sum = p;
            } else {
              position.sum += p * (s.weight / sumPosition * layerPosition);
            }
          }
        }
        if (takeRotation) {
          rotation.left -= layerRotation;
          rotation.any = true;
          rotation.direct = directRotation;
        }
        if (takePosition) {
          position.left -= layerPosition;
          position.any = true;
          position.direct = directPosition;
        }
      }
      first = end;
    }

    BonePose& o = out[bone];
    o.writeRotation = rotation.any;
    o.writePosition = position.any;
    if (rotation.any) {
      if (rotation.direct) {
        o.rotation = rotation.sum;
      } else {
        if (rotation.left > kWeightEpsilon) AccumulateRotation(rotation.sum, rest[bone].rotation, rotation.left);
        o.rotation = NormalizedOrIdentity(rotation.sum);
      }
    }
    if (position.any) {
      if (!position.direct && position.left > kWeightEpsilon) position.sum += rest[bone].position * position.left;
      o.position = position.sum;
    }
  }
}

}  // namespace engine::anim
