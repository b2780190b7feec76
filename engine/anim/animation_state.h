#pragma once
// One clip as an Animation component plays it: how it wraps, its layer, the bones it may drive,
// its speed, time and weight, and whether it plays.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/pose_evaluator.h"

namespace engine {

class AnimationClip;
class Transform;

enum class WrapMode {
  Once,  // stops at its end (at its start when playing backwards)
  Loop,  // starts over
  ClampForever,  // holds its last pose and keeps playing until stopped
};

// Made by Animation::AddClip; reached through Animation::State.
class AnimationState {
 public:
  const std::string& Name() const { return name_; }
  const AnimationClip& Clip() const { return *clip_; }
  const std::shared_ptr<const AnimationClip>& SharedClip() const { return clip_; }
  float Length() const;

  WrapMode wrapMode = WrapMode::Once;
  // A higher layer overrides lower ones on the bones it drives.
  int layer = 0;
  // Playback rate; negative plays backwards.
  float speed = 1;
  // Seconds into the clip; a looping state keeps it within [0, length).
  float time = 0;
  float weight = 0;
  // Playing. Play and CrossFade set it; stopping clears it.
  bool enabled = false;

  float NormalizedTime() const;
  void SetNormalizedTime(float t);

  // Limits the state to this bone and, when `recursive`, everything below it. Bones are named;
  // several may be given; none means the whole skeleton.
  void AddMixingTransform(const Transform& bone, bool recursive = true);
  void AddMixingBone(std::string_view boneName, bool recursive = true);
  void RemoveMixingBone(std::string_view boneName);
  struct MixingBone {
    std::string name;
    bool recursive = true;
  };
  const std::vector<MixingBone>& MixingBones() const { return mixing_; }

  // A cross-fade in progress: the weight moves towards FadeTarget at a steady rate.
  bool IsFading() const { return fading_; }
  float FadeTarget() const { return fadeTarget_; }

 private:
  friend class Animation;
  AnimationState(std::string name, std::shared_ptr<const AnimationClip> clip);  // clip not null
  // A copy keeps the set-up (wrap mode, layer, speed, mixing bones) and starts stopped.
  AnimationState(const AnimationState& setup);

  // What every frame reads and writes comes first, next to the public fields, so that a state's
  // frame touches one or two cache lines.
  std::shared_ptr<const AnimationClip> clip_;
  bool fading_ = false;
  bool stopWhenFaded_ = false;
  bool endsThisFrame_ = false;
  float fadeTarget_ = 0;
  float fadeRate_ = 0;  // weight per second
  unsigned mixingVersion_ = 0;
  unsigned boundMixingVersion_ = ~0u;  // the mixing bones the bindings were made for

  std::string name_;
  std::vector<MixingBone> mixing_;
  // Bound by the owning Animation: how the state drives each of its bones.
  std::vector<anim::BoneBinding> bindings_;
};

}  // namespace engine
