/*
 * Turns weighted, layered clip states into one local pose per bone. Build groups bones whose
 * drivers and rest-pose channel marks match into patterns, and lays out their bones, track slots
 * and step room in flat arrays that the patterns index by offset. EvaluatePose then has Walk
 * refresh each pattern's blend steps from the current weights and runs those steps for each bone
 * of the pattern. The plan changes during evaluation, since it holds both the cached steps and the
 * sampling cursors, so Build has to run first and again whenever the states, their order or their
 * bindings change.
 */
#include "engine/anim/pose_evaluator.h"

#include <algorithm>

#include "engine/anim/clip_sampling.h"

namespace engine::anim {
namespace {

// Weight left at or below this counts as used up, so a rounding residue such as 0.000001 neither
// brings in a lower layer nor the rest pose.
constexpr float kWeightEpsilon = 1e-5f;

// The common case: one state alone turns the bones (track `tracks[j * stride]` for bone
// `bones[j]`), and nothing moves them. Flattened, so that the sampling is inlined here.
template <class Slot>
[[gnu::flatten]] void SampleAlone(const StateSample& s, const std::uint32_t* bones, Slot* slots, std::uint32_t stride,
                                  std::uint32_t count, BonePose* out) {
  // One driver's slots lie `stride` apart: with 3 drivers per bone and driver 1 alone, the caller
  // starts at slot 1 and the loop goes on to 4, 7 and so on.
  for (std::uint32_t j = 0; j < count; ++j, slots += stride) {
    BonePose& o = out[bones[j]];
    o.rotation = SampleRotationAt(s.tracks[slots->track], s.time, &slots->rotationCursor);
    o.writeRotation = true;
    o.writePosition = false;
  }
}

}  // namespace

void PosePlan::Build(std::span<const StateSample> states, std::span<const BonePose> rest) {
  boneCount_ = rest.size();
  drivers_.clear();
  patterns_.clear();
  // Each bone's drivers and tracks, then the bones grouped by their pattern.
  std::vector<std::uint32_t> patternOf(boneCount_);
  std::vector<TrackSlot> boneTracks;
  std::vector<std::uint32_t> firstTrackOf(boneCount_);
  std::vector<Driver> bone;
  for (std::size_t b = 0; b < boneCount_; ++b) {
    bone.clear();
    // Noted before this bone's slots are appended; their number is the driver count of the bone's
    // pattern, so the start is all that needs keeping.
    firstTrackOf[b] = static_cast<std::uint32_t>(boneTracks.size());
    for (std::size_t i = 0; i < states.size(); ++i) {
      const BoneBinding& binding = states[i].bindings[b];
      // A track with neither channel would add a driver that never yields a step and would split
      // patterns for nothing.
      if (binding.track < 0 || !(binding.rotation || binding.position)) continue;
      bone.push_back(Driver{static_cast<std::uint32_t>(i), states[i].layer, binding.rotation, binding.position});
      boneTracks.push_back(TrackSlot{binding.track, 0, 0});
    }
    // The track is not compared, as it differs from bone to bone. The rest-pose marks are, because
    // Walk starts each channel's weight from them. Bones without drivers match each other too and
    // get a pattern with no steps.
    const auto found = std::find_if(patterns_.begin(), patterns_.end(), [&](const Pattern& p) {
      return p.driverCount == bone.size() && p.rotation == rest[b].writeRotation &&
             p.position == rest[b].writePosition &&
             std::equal(bone.begin(), bone.end(), drivers_.begin() + p.firstDriver);
    });
    // When nothing matched, this is the current pattern count, which is exactly the index the
    // pattern appended below receives.
    patternOf[b] = static_cast<std::uint32_t>(found - patterns_.begin());
    if (found == patterns_.end()) {
      Pattern p;
      p.firstDriver = static_cast<std::uint32_t>(drivers_.size());
      p.driverCount = static_cast<std::uint32_t>(bone.size());
      p.rotation = rest[b].writeRotation;
      p.position = rest[b].writePosition;
      drivers_.insert(drivers_.end(), bone.begin(), bone.end());
      patterns_.push_back(p);
    }
    ++patterns_[patternOf[b]].boneCount;
  }
  // Running totals become offsets. A pattern of 3 bones with 2 drivers, then one of 5 bones with 1
  // driver, get firstBone 0 and 3, firstTrack 0 and 6, firstStep 0 and 4, with totals of 8 bones,
  // 11 tracks and 6 steps.
  std::uint32_t bones = 0, tracks = 0, steps = 0;
  for (Pattern& p : patterns_) {
    p.firstBone = bones;
    p.firstTrack = tracks;
    p.firstStep = steps;
    bones += p.boneCount;
    tracks += p.boneCount * p.driverCount;
    steps += 2 * p.driverCount;
    p.boneCount = 0;  // counted again as the bones are placed
  }
  patternBones_.assign(bones, 0);
  tracks_.assign(tracks, TrackSlot{});
  for (std::size_t b = 0; b < boneCount_; ++b) {
    Pattern& p = patterns_[patternOf[b]];
    const std::uint32_t j = p.boneCount++;
    patternBones_[p.firstBone + j] = static_cast<std::uint32_t>(b);
    // Row j of the pattern's track table, in the same driver order as drivers_, so that
    // Step::driver can serve as the column for every bone.
    std::copy_n(boneTracks.begin() + firstTrackOf[b], p.driverCount,
                tracks_.begin() + p.firstTrack + j * p.driverCount);
  }
  steps_.assign(steps, Step{});
  // Indexed like drivers_, so a pattern finds its remembered weights at firstDriver.
  weights_.assign(drivers_.size(), 0.0f);
}

// The layers from the highest down: each takes its summed weight (normalised when above 1) out
// of what the higher ones left, shared among its states in proportion to their weights.
void PosePlan::Walk(std::span<const StateSample> states, Pattern& pattern) {
  const Driver* const begin = drivers_.data() + pattern.firstDriver;
  const Driver* const end = begin + pattern.driverCount;
  // The recipe depends only on the weights of the drivers the last walk looked at before the
  // weight ran out; those stay put unless a state fades, starts or stops.
  float* const seen = weights_.data() + pattern.firstDriver;
  if (pattern.walked) {
    bool same = true;
    // An exact comparison on purpose: the slightest fade must give new steps. A NaN weight never
    // equals itself, so it forces a fresh walk each time.
    for (std::uint32_t i = 0; i < pattern.driversSeen && same; ++i) same = states[begin[i].state].weight == seen[i];
    if (same) return;
  }

  // An unmarked channel starts with nothing left, so no layer can take it and its `any` stays
  // false.
  ChannelResult rotation{pattern.rotation ? 1.0f : 0.0f, false, false};
  ChannelResult position{pattern.position ? 1.0f : 0.0f, false, false};
  Step* const out = steps_.data() + pattern.firstStep;
  std::uint32_t count = 0;
  const Driver* d = begin;
  while (d < end && (rotation.left > kWeightEpsilon || position.left > kWeightEpsilon)) {
    // One layer: the drivers up to the next change of layer. Silent states count for nothing.
    const int layer = d->layer;
    const Driver* group = d;
    float sumRotation = 0;
    float sumPosition = 0;
    int driversRotation = 0;
    int driversPosition = 0;
    // Runs to the end of the layer even past silent states. They thereby count as seen, and a
    // later rise of their weight from 0 is noticed.
    for (; d < end && d->layer == layer; ++d) {
      const float w = states[d->state].weight;
      // Written as a negation so that NaN is skipped along with zero and negative weights.
      if (!(w > 0)) continue;
      if (d->rotation) {
        sumRotation += w;
        ++driversRotation;
      }
      if (d->position) {
        sumPosition += w;
        ++driversPosition;
      }
    }
    const bool takeRotation = sumRotation > 0 && rotation.left > kWeightEpsilon;
    const bool takePosition = sumPosition > 0 && position.left > kWeightEpsilon;
    // Skipping is fine here because d already stands at the next layer.
    if (!takeRotation && !takePosition) continue;
    // The common case: the top layer that drives a bone is one state at full weight.
    const bool directRotation = takeRotation && !rotation.any && driversRotation == 1 && sumRotation >= 1;
    const bool directPosition = takePosition && !position.any && driversPosition == 1 && sumPosition >= 1;
    // A top state at 0.6 takes 0.6 and leaves 0.4. If two states at weight 1 follow in the next
    // layer, their sum of 2 is capped to 1, the layer takes 0.4 and each state gets 1 / 2 * 0.4 =
    // 0.2.
    const float layerRotation = std::min(sumRotation, 1.0f) * rotation.left;
    const float layerPosition = std::min(sumPosition, 1.0f) * position.left;
    // A second pass over the layer, since no share can be computed before the sum is complete.
    // Each driver adds at most one step per channel, which keeps within the room Build reserved.
    for (; group < d; ++group) {
      const float w = states[group->state].weight;
      if (!(w > 0)) continue;
      const auto index = static_cast<std::uint32_t>(group - begin);
      if (takeRotation && group->rotation) {
        const float factor = directRotation ? 1.0f : w / sumRotation * layerRotation;
        out[count++] = Step{group->state, index, factor, true, directRotation};
      }
      if (takePosition && group->position) {
        const float factor = directPosition ? 1.0f : w / sumPosition * layerPosition;
        out[count++] = Step{group->state, index, factor, false, directPosition};
      }
    }
    if (takeRotation) {
      rotation.left -= layerRotation;
      rotation.any = true;
      // A direct sample takes the whole weight and leaves 0, so no lower layer can reach this line
      // and overwrite the flag.
      rotation.direct = directRotation;
    }
    if (takePosition) {
      position.left -= layerPosition;
      position.any = true;
      position.direct = directPosition;
    }
  }
  pattern.stepCount = count;
  pattern.rotationResult = rotation;
  pattern.positionResult = position;
  pattern.driversSeen = static_cast<std::uint32_t>(d - begin);
  for (std::uint32_t i = 0; i < pattern.driversSeen; ++i) seen[i] = states[begin[i].state].weight;
  pattern.walked = true;
}

void EvaluatePose(std::span<const StateSample> states, PosePlan& plan, std::span<const BonePose> rest,
                  std::span<BonePose> out) {
  // Spans shorter than the plan leave `out` untouched.
  if (out.size() < plan.boneCount_ || rest.size() < plan.boneCount_) return;
  for (PosePlan::Pattern& p : plan.patterns_) {
    plan.Walk(states, p);
    const std::uint32_t* const bones = plan.patternBones_.data() + p.firstBone;
    PosePlan::TrackSlot* boneTracks = plan.tracks_.data() + p.firstTrack;
    const PosePlan::Step* const steps = plan.steps_.data() + p.firstStep;
    const PosePlan::ChannelResult r = p.rotationResult;
    const PosePlan::ChannelResult c = p.positionResult;

    // One direct rotation step and no position: no sum, rest pose or renormalising is needed, so
    // the whole pattern goes through the tight loop.
    if (p.stepCount == 1 && steps[0].rotation && steps[0].direct && !c.any) {
      SampleAlone(states[steps[0].state], bones, boneTracks + steps[0].driver, p.driverCount, p.boneCount, out.data());
      continue;
    }

    for (std::uint32_t j = 0; j < p.boneCount; ++j, boneTracks += p.driverCount) {
      // All zeros rather than identity, as this is a sum. Its dot product with the first sample is
      // 0, so that sample goes in unflipped and sets the hemisphere for the others.
      Quat rotation(0, 0, 0, 0);
      Vec3 position(0, 0, 0);
      for (std::uint32_t k = 0; k < p.stepCount; ++k) {
        const PosePlan::Step& step = steps[k];
        const StateSample& s = states[step.state];
        // A reference, so that the moved cursors stay in the plan for the next frame.
        PosePlan::TrackSlot& slot = boneTracks[step.driver];
        const BoneTrack& t = s.tracks[slot.track];
        if (step.rotation) {
          const Quat q = SampleRotationAt(t, s.time, &slot.rotationCursor);
          if (step.direct) {
            rotation = q;
          } else {
            AccumulateRotation(rotation, q, step.factor);
          }
        } else {
          const Vec3 v = SamplePositionAt(t, s.time, &slot.positionCursor);
          if (step.direct) {
            position = v;
          } else {
            position += v * step.factor;
          }
        }
      }

      const std::uint32_t b = bones[j];
      BonePose& o = out[b];
      // The flags are set every frame, while the values below are touched only for driven
      // channels.
      o.writeRotation = r.any;
      o.writePosition = c.any;
      if (r.any) {
        if (r.direct) {
          o.rotation = rotation;
        } else {
          if (r.left > kWeightEpsilon) AccumulateRotation(rotation, rest[b].rotation, r.left);
          // Factors and remainder add up to about 1, but a weighted sum of differing rotations is
          // shorter than a unit quaternion, so its length has to be restored.
          o.rotation = NormalizedOrIdentity(rotation);
        }
      }
      if (c.any) {
        // Positions need no rescaling: 0.6 of a sample plus 0.4 of the rest position is already
        // the weighted mean.
        if (!c.direct && c.left > kWeightEpsilon) position += rest[b].position * c.left;
        o.position = position;
      }
    }
  }
}

}  // namespace engine::anim
