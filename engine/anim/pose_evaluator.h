#pragma once
// Blending of clip states into one local pose per bone (internal to the animation module).
#include <cstdint>
#include <span>
#include <vector>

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

// One state as the evaluator sees it. A weight that is not above 0 leaves the state silent.
struct StateSample {
  const BoneTrack* tracks = nullptr;  // the clip's tracks
  float time = 0;  // clip time, already wrapped or clamped
  float weight = 0;
  int layer = 0;
  const BoneBinding* bindings = nullptr;  // per bone
};

struct BonePose {
  Quat rotation{1, 0, 0, 0};
  Vec3 position{0, 0, 0};
  bool writeRotation = false;
  bool writePosition = false;
};

// Which states drive which bones, worked out once for a set of states and their bindings.
//
// Bones that are driven by the same states on the same channels (all the bones below a mixing
// bone, say) share a pattern, and the layer walk that turns weights into blend factors runs once
// per pattern and frame; each bone then only samples its own tracks with those factors.
class PosePlan {
 public:
  // `states` sorted by layer, highest first; their bindings cover the bones of `rest`, whose
  // writeRotation and writePosition mark the channels that any state at all can drive.
  void Build(std::span<const StateSample> states, std::span<const BonePose> rest);
  std::size_t PatternCount() const { return patterns_.size(); }

 private:
  friend void EvaluatePose(std::span<const StateSample>, PosePlan&, std::span<const BonePose>, std::span<BonePose>);

  // A state that drives the bones of a pattern, in walk order.
  struct Driver {
    std::uint32_t state = 0;
    int layer = 0;
    bool rotation = false;
    bool position = false;
    bool operator==(const Driver&) const = default;
  };
  // One sample of this frame's recipe: driver `driver` of the pattern (a sample of state
  // `state`), on one channel, either taken as it stands or added with `factor`.
  struct Step {
    std::uint32_t state = 0;
    std::uint32_t driver = 0;
    float factor = 0;
    bool rotation = false;  // else position
    bool direct = false;
  };
  // What the walk leaves for one channel: whether anything drove it, whether one sample is the
  // whole result, and the weight left for the rest pose.
  struct ChannelResult {
    float left = 0;
    bool any = false;
    bool direct = false;
  };
  struct Pattern {
    std::uint32_t firstDriver = 0;
    std::uint32_t driverCount = 0;
    bool rotation = false;  // the rest pose marks the channel
    bool position = false;
    // Its bones: patternBones_[firstBone + j], whose driver i samples the track of
    // tracks_[firstTrack + j * driverCount + i].
    std::uint32_t firstBone = 0;
    std::uint32_t boneCount = 0;
    std::uint32_t firstTrack = 0;
    std::uint32_t firstStep = 0;  // room for two steps per driver
    std::uint32_t stepCount = 0;  // this frame's
    ChannelResult rotationResult, positionResult;
    // The steps are those worked out from the weights in weights_ of the first driversSeen
    // drivers (the walk looks no further once the weight has run out).
    bool walked = false;
    std::uint32_t driversSeen = 0;
  };

  void Walk(std::span<const StateSample> states, Pattern& pattern);

  // A track that one state samples for one bone, with the key segments where the last samples
  // were found (playback moves forward a little each frame, so the next is found without a
  // search).
  struct TrackSlot {
    std::int32_t track = 0;
    std::uint32_t rotationCursor = 0;
    std::uint32_t positionCursor = 0;
  };

  std::size_t boneCount_ = 0;
  std::vector<Driver> drivers_;
  std::vector<Pattern> patterns_;
  std::vector<std::uint32_t> patternBones_;
  std::vector<TrackSlot> tracks_;
  std::vector<Step> steps_;
  std::vector<float> weights_;  // per driver, the weight its pattern's steps were worked out for
};

// Blends the states, bone by bone and channel by channel: a layer takes its summed weight
// (normalised when above 1) out of what the higher layers left over, and the last remainder
// goes to the bone's rest pose. A channel that no state drives is left unwritten, so the bone
// keeps whatever pose it has. States of lower layers are not sampled for a bone once the higher
// ones have used up its weight.
//
// `states` are the samples the plan was built over, in the same order, with this frame's times
// and weights; `rest` gives the rest poses (the channels marked are those the plan was built
// with); `out` has one entry per bone of the plan.
void EvaluatePose(std::span<const StateSample> states, PosePlan& plan, std::span<const BonePose> rest,
                  std::span<BonePose> out);

}  // namespace engine::anim
