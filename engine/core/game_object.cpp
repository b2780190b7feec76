/*
 * Applies activation changes down the object tree and takes ownership of new components. SetActive
 * changes the object's own flag; RefreshActiveInHierarchy combines it with the parent's state,
 * notifies the components, then recurses into the children. Callbacks may alter the tree during
 * that walk, so ids are resolved again at each step.
 */
#include "engine/core/game_object.h"

#include "engine/core/engine.h"
#include "engine/core/routine_scheduler.h"
#include "engine/math/mathf.h"

namespace engine {

GameObject::GameObject(Engine& engine, SlotId id, std::string name)
    : engine_(&engine), id_(id), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) { layer_ = math::Clamp(layer, 0, 31); }

bool GameObject::ParentActive() const {
  const Transform* parent = transform_.Parent();
  return parent == nullptr || parent->Object().activeInHierarchy_;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActiveInHierarchy(ParentActive());
}

void GameObject::RefreshActiveInHierarchy(bool parentActive) {
  const bool now = parentActive && activeSelf_ && !dying_;
  if (now == activeInHierarchy_) return;
  // Stored before the callbacks run, so they read the new state and a nested SetActive compares
  // against it.
  activeInHierarchy_ = now;
  Engine& engine = *engine_;
  const SlotId self = id_;
  // Callbacks may add or remove components and children: walk ids, re-resolving each time.
  for (SlotId id : ComponentIds()) {
    Component* c = engine.ResolveComponent(id);
    if (c == nullptr) continue;
    if (!now) engine.Routines().StopAll(*c);  // deactivation ends the routines
    engine.OnComponentActivityChanged(*c);
    // A callback may have destroyed this object; self is a local copy, so the test touches no
    // member.
    if (engine.ResolveObject(self) == nullptr) return;
  }
  // The child list and activeInHierarchy_ are read afresh on each pass, since callbacks may change
  // both.
  for (std::size_t i = 0; i < transform_.children_.size(); ++i) {
    if (GameObject* child = engine.ResolveObject(transform_.children_[i]))
      child->RefreshActiveInHierarchy(activeInHierarchy_);
    if (engine.ResolveObject(self) == nullptr) return;
  }
}

std::vector<SlotId> GameObject::ComponentIds() const {
  std::vector<SlotId> ids;
  ids.reserve(components_.size());
  for (const auto& c : components_) ids.push_back(c->Id());
  return ids;
}

Component* GameObject::AddComponentInstance(std::unique_ptr<Component> component, std::uint32_t phases) {
  if (component == nullptr) return nullptr;
  if (dying_) {
    engine_->GetLog().Error("AddComponent: \"" + name_ + "\" is being destroyed");
    return nullptr;
  }
  Component* raw = component.get();
  // raw stays valid when the vector grows, because only the unique_ptrs move.
  components_.push_back(std::move(component));
  engine_->RegisterComponent(*this, *raw, phases);
  return raw;
}

}  // namespace engine
