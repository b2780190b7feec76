/*
 * Gives a state its clip-relative time and its list of mixing bones. Edits to that list raise a
 * version number, kept beside the one the bindings were made for, so that outdated bindings can be
 * told apart.
 */
#include "engine/anim/animation_state.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation_clip.h"
#include "engine/core/game_object.h"

namespace engine {

AnimationState::AnimationState(std::string name, std::shared_ptr<const AnimationClip> clip)
    : clip_(std::move(clip)), name_(std::move(name)) {}

// Members not listed take their defaults: time and weight 0, not enabled, no bindings. The two
// mixing versions then differ (0 and ~0u), which marks the copy as not yet bound.
AnimationState::AnimationState(const AnimationState& setup)
    : wrapMode(setup.wrapMode),
      layer(setup.layer),
      speed(setup.speed),
      clip_(setup.clip_),
      name_(setup.name_),
      mixing_(setup.mixing_) {}

float AnimationState::Length() const { return clip_->Length(); }

float AnimationState::NormalizedTime() const {
  const float length = Length();
  return length > 0 ? time / length : 0.0f;
}

void AnimationState::SetNormalizedTime(float t) {
  // The value is not clamped: 1.5 on a 2 second clip sets time to 3.
  if (std::isfinite(t)) time = t * Length();
}

void AnimationState::AddMixingTransform(const Transform& bone, bool recursive) {
  AddMixingBone(bone.Object().Name(), recursive);
}

void AnimationState::AddMixingBone(std::string_view boneName, bool recursive) {
  for (MixingBone& m : mixing_)
    if (m.name == boneName) {
      m.recursive = recursive;
      ++mixingVersion_;
      return;
    }
  mixing_.push_back(MixingBone{std::string(boneName), recursive});
  ++mixingVersion_;
}

void AnimationState::RemoveMixingBone(std::string_view boneName) {
  const auto removed = std::erase_if(mixing_, [&](const MixingBone& m) { return m.name == boneName; });
  if (removed > 0) ++mixingVersion_;
}

}  // namespace engine
