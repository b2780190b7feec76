#pragma once
// A scene object: name, tag, layer, activation, a transform and its components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_kind.h"
#include "engine/core/handle.h"
#include "engine/core/transform.h"

namespace engine {

class GameObject {
 public:
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  Engine& GetEngine() const { return *engine_; }
  SlotId Id() const { return id_; }
  Transform& GetTransform() { return transform_; }
  const Transform& GetTransform() const { return transform_; }

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  // 0 to 31; values outside are clamped.
  int Layer() const { return layer_; }
  void SetLayer(int layer);

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // True once destruction is requested; the object reads as absent after the flush.
  bool DestroyRequested() const { return destroyRequested_; }

  // --- components ---
  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
  // The component as a T, or nullptr; one being torn down reads as none. What the component's
  // type is (and is not) is remembered, so asking is cheaper than a run-time cast.
  template <class T>
  static T* As(Component& c);
  // Adds a component already built (for instance by a type registry). Returns nullptr (and
  // logs) when the object is being torn down.
  Component* AddComponentInstance(std::unique_ptr<Component> component, std::uint32_t phases);

 private:
  friend class Engine;
  friend class Transform;
  friend class Component;
  GameObject(Engine& engine, SlotId id, std::string name);
  void RefreshActiveInHierarchy(bool parentActive);
  bool ParentActive() const;
  // A snapshot for loops whose callbacks may add or remove components.
  std::vector<SlotId> ComponentIds() const;
  template <class T>
  void AppendComponentsInChildren(bool includeInactive, std::vector<T*>& out) const;

  Engine* engine_;
  SlotId id_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyRequested_ = false;
  bool keepAcrossLoads_ = false;
  bool dying_ = false;  // being torn down right now
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
  return static_cast<T*>(AddComponentInstance(std::make_unique<T>(std::forward<Args>(args)...), PhasesOf<T>()));
}

template <class T>
T* GameObject::As(Component& c) {
  if (c.destroying_) return nullptr;
  if constexpr (std::is_same_v<std::remove_cv_t<T>, Component>) {
    return &c;
  } else {
    if (c.kind_ != nullptr && !c.kind_->Is<T>(c)) return nullptr;
    return dynamic_cast<T*>(&c);
  }
}

template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_)
    if (T* t = As<T>(*c)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (T* t = As<T>(*c)) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (int i = 0; i < transform_.ChildCount(); ++i)
    if (T* t = transform_.Child(i)->Object().GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  AppendComponentsInChildren<T>(includeInactive, out);
  return out;
}

template <class T>
void GameObject::AppendComponentsInChildren(bool includeInactive, std::vector<T*>& out) const {
  if (!includeInactive && !activeInHierarchy_) return;
  for (const auto& c : components_)
    if (T* t = As<T>(*c)) out.push_back(t);
  for (int i = 0; i < transform_.ChildCount(); ++i)
    transform_.Child(i)->Object().AppendComponentsInChildren<T>(includeInactive, out);
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = &transform_; t != nullptr; t = t->Parent())
    if (T* c = t->Object().GetComponent<T>()) return c;
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return object_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
  return object_->GetComponentInParent<T>();
}

}  // namespace engine
