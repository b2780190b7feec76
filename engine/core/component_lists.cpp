// Which callbacks a component receives: awake, enable and disable, start, and its phase lists.
#include "engine/core/engine.h"

namespace engine {

void Engine::OnComponentActivityChanged(Component& c) {
  if (building_ > 0 || c.engine_ != this) return;
  // Hooks may destroy the component, so after each one the id is resolved again before the
  // reference is touched.
  const SlotId id = c.id_;
  GameObject& object = *c.object_;
  if (!c.awoken_ && object.activeInHierarchy_ && !c.destroying_) {
    // Set before the call, so that an activity change made inside Awake does not wake the
    // component a second time.
    c.awoken_ = true;
    c.Awake();
    if (ResolveComponent(id) == nullptr) return;  // Awake destroyed it
  }
  // Worked out after Awake, which may itself have changed the enabled flag or the object's
  // activity.
  const bool shouldLive = c.awoken_ && c.enabled_ && object.activeInHierarchy_ && !c.destroying_;
  if (shouldLive == c.live_) return;
  if (shouldLive) {
    c.live_ = true;
    c.OnEnable();
    if (ResolveComponent(id) == nullptr || !c.live_) return;  // OnEnable destroyed or disabled it
    if (c.started_) {
      AddToPhases(c);
    } else if (!c.queuedForStart_) {
      c.queuedForStart_ = true;
      pendingStart_.push_back(id);
    }
  } else {
    c.live_ = false;
    RemoveFromPhases(c);
    c.OnDisable();
  }
}

void Engine::RunStarts() {
  if (pendingStart_.empty()) return;
  // The swap also keeps the vector walked below from growing during the loop.
  startScratch_.swap(pendingStart_);
  // Components queued by these Start calls wait for the next frame.
  for (SlotId id : startScratch_) {
    Component* c = ResolveComponent(id);
    if (c == nullptr) continue;
    // Cleared even when Start is skipped below, so a component disabled while waiting can queue
    // again once it is enabled.
    c->queuedForStart_ = false;
    if (!c->live_ || c->started_) continue;
    c->started_ = true;
    if ((c->phases_ & kPhaseStart) != 0) {
      c->Start();
      c = ResolveComponent(id);
      if (c == nullptr) continue;
    }
    if (c->live_) AddToPhases(*c);
  }
  startScratch_.clear();
}

void Engine::AddToPhases(Component& c) {
  // Phase bits 0 to 3 double as list indices; the start and scene-loaded bits have no list.
  for (int l = 0; l < 4; ++l) {
    if ((c.phases_ & (1u << l)) == 0 || c.listSlots_[l] >= 0) continue;
    PhaseList& phase = lists_[l];
    // Compacting shifts entries, so it waits until no list is being iterated. With 10 entries, 6
    // holes trigger it and 5 do not.
    if (iterating_ == 0 && phase.holes > phase.items.size() / 2) CompactPhase(l);
    c.listSlots_[l] = static_cast<std::int32_t>(phase.items.size());
    phase.items.push_back(&c);
  }
}

void Engine::RemoveFromPhases(Component& c) {
  for (int l = 0; l < 4; ++l) {
    std::int32_t& slot = c.listSlots_[l];
    if (slot < 0) continue;
    // Leaves a null instead of erasing, so the slots stored in the other components stay right.
    lists_[l].items[static_cast<std::size_t>(slot)] = nullptr;
    ++lists_[l].holes;
    slot = -1;
  }
}

void Engine::CompactPhase(int list) {
  PhaseList& phase = lists_[list];
  std::size_t out = 0;
  for (Component* c : phase.items) {
    if (c == nullptr) continue;
    c->listSlots_[list] = static_cast<std::int32_t>(out);
    phase.items[out++] = c;
  }
  phase.items.resize(out);
  phase.holes = 0;
}

}  // namespace engine
