#pragma once
// Blending of clip states into one local pose per bone (internal to the animation module).
#include <cstdint>
#include <span>

#include "engine/math/types.h"

namespace engine {
struct BoneTrack;
}

namespace engine::anim {

// How a state drives one bone: the clip track (-1: not at all, for want of a track or because
// the bone lies outside the state's mixing bones) and which channels that track has.
struct BoneBinding {
  std::int32_t track = -1;
  bool rotation = false;
  bool position = false;
};

// One playing state as the evaluator sees it.
struct StateSample {
  const BoneTrack* tracks = nullptr;  // the clip's tracks
  float time = 0;  // clip time, already wrapped or clamped
  float weight = 0;
  int layer = 0;
  const BoneBinding* bindings = nullptr;  // per bone
  std::uint32_t* rotationCursors = nullptr;  // per track
  std::uint32_t* positionCursors = nullptr;  // per track
};

struct BonePose {
  Quat rotation{1, 0, 0, 0};
  Vec3 position{0, 0, 0};
  bool writeRotation = false;
  bool writePosition = false;
};

// Blends `states`, sorted by layer with the highest first, bone by bone and channel by channel:
// a layer takes its summed weight (normalised when above 1) out of what the higher layers left
// over, and the last remainder goes to the bone's rest pose. A channel that no state drives is
// left unwritten, so the bone keeps whatever pose it has. States of lower layers are not
// sampled for a bone once the higher ones have used up its weight.
//
// `rest` marks in writeRotation and writePosition the channels that any state at all can drive
// for the bone, so that the walk down the layers stops as soon as those are served.
void EvaluatePose(std::span<const StateSample> states, std::span<const BonePose> rest, std::span<BonePose> out);

}  // namespace engine::anim
