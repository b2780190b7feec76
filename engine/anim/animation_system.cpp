/*
 * Stores clips by name and ticks the active animations from a flat list. Each Animation carries
 * its own index in that list, or -1 when it is not in it, so joining and leaving need no search.
 * Leaving may change the order of the others.
 */
#include "engine/anim/animation_system.h"

#include "engine/anim/animation.h"
#include "engine/anim/animation_clip.h"
#include "engine/core/engine.h"

namespace engine {

void RegisterAnimationComponents(ComponentTypes& types) { types.Register<Animation>(); }

void AnimationClipLibrary::Add(std::shared_ptr<const AnimationClip> clip) {
  if (clip == nullptr) return;
  const std::string name = clip->Name();
  // Replacing a clip drops only the library's share of the old one; states that hold it go on
  // playing it.
  clips_[name] = std::move(clip);
}

std::shared_ptr<const AnimationClip> AnimationClipLibrary::Add(AnimationClip clip) {
  auto shared = std::make_shared<const AnimationClip>(std::move(clip));
  Add(shared);
  return shared;
}

std::shared_ptr<const AnimationClip> AnimationClipLibrary::Find(std::string_view name) const {
  const auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second;
}

AnimationSystem::~AnimationSystem() {
  // Components outlive modules only in odd teardown orders; they must not call back.
  for (Animation* a : active_) a->systemSlot_ = -1;
}

void AnimationSystem::Update(float deltaTime) {
  // Ticking only writes transforms, so the list cannot change during the loop.
  for (Animation* a : active_) a->Tick(deltaTime);
}

void AnimationSystem::OnAnimate() { Update(engine_.GetTime().deltaTime); }

void AnimationSystem::Register(Animation& animation) {
  if (animation.systemSlot_ >= 0) return;
  animation.systemSlot_ = static_cast<int>(active_.size());
  active_.push_back(&animation);
}

void AnimationSystem::Unregister(Animation& animation) {
  const int slot = animation.systemSlot_;
  if (slot < 0) return;
  Animation* last = active_.back();
  // The last entry fills the gap: removing A from A, B, C leaves C, B, with C's slot set to 0.
  // When the removed entry is itself the last, these lines write its own slot back, so the -1 must
  // come after them.
  active_[static_cast<std::size_t>(slot)] = last;
  last->systemSlot_ = slot;
  active_.pop_back();
  animation.systemSlot_ = -1;
}

}  // namespace engine
