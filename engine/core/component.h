#pragma once
// The base of every behaviour attached to a scene object.
//
// The engine calls a hook only if the concrete class overrides it: AddComponent<T> works out
// which phases T takes part in, and the component sits in those phase lists while it is enabled
// and its object is active. A component created during a phase starts acting in the next one.
// Overrides of the hooks must be public, so that PhasesOf<T> can see them.
//
// Lifetime: Awake once the component sits on an active object (for copies and templates, once
// the whole tree's fields are set); OnEnable/OnDisable as it becomes active and enabled or stops
// being so; Start once, at the next frame's start point, before its first fixed-step, per-frame
// or after-update call; OnDestroy when it goes (only if it was awoken).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {

class Collider;
class ComponentKind;
class Reflector;
class MethodTable;
class Transform;

enum Phase : std::uint32_t {
  kPhaseUpdate = 1u << 0,
  kPhaseFixedUpdate = 1u << 1,
  kPhaseLateUpdate = 1u << 2,
  kPhaseGui = 1u << 3,
  kPhaseStart = 1u << 4,
  kPhaseSceneLoaded = 1u << 5,
};

class Component {
 public:
  Component() = default;
  virtual ~Component();
  Component& operator=(const Component&) = delete;

  // --- hooks ---
  // Right after creation (also when copied or instantiated from a template, once all of the
  // tree's fields are set).
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  // Once, before the first per-frame call.
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnGUI() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnSceneLoaded(int /*buildIndex*/) {}
  virtual void OnDestroy() {}

  // Editor-set fields, by name: templates write them, copies keep them, references inside a
  // copied tree are remapped to the copy.
  virtual void Reflect(Reflector& /*r*/) {}
  // Methods that can be invoked by name (delayed or repeating invocations).
  virtual void RegisterMethods(MethodTable& /*t*/) {}
  // The type's registered name ("RoomController"); empty for unregistered types.
  virtual std::string_view TypeName() const { return {}; }

  // --- state ---
  GameObject& Object() const { return *object_; }
  // Destroy(component) was asked for; the component still works until the frame's end.
  bool DestroyRequested() const { return destroyRequested_; }
  Transform& GetTransform() const;
  Engine& GetEngine() const { return *engine_; }
  SlotId Id() const { return id_; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and on an active object.
  bool IsActiveAndEnabled() const;
  bool Started() const { return started_; }

  // --- routines ---
  // Runs the routine at once up to its first wait. A named routine replaces a running one of
  // the same name on this component.
  RoutineHandle StartRoutine(Routine routine, std::string name = {});
  void StopRoutine(std::string_view name);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();
  bool IsRoutineRunning(std::string_view name) const;

  // --- invocations by method name ---
  void Invoke(std::string_view method, float delaySeconds);
  void InvokeRepeating(std::string_view method, float delaySeconds, float repeatSeconds);
  void CancelInvoke(std::string_view method);
  void CancelInvoke();
  bool IsInvoking(std::string_view method) const;
  bool IsInvoking() const;

  // Components of the same object or its family.
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

 protected:
  // Copies keep the editor-set state of the original; engine bookkeeping starts fresh.
  Component(const Component& other) : enabled_(other.enabled_) {}

 private:
  friend class Engine;
  friend class GameObject;
  friend class RoutineScheduler;
  virtual std::unique_ptr<Component> CloneComponent() const = 0;

  Engine* engine_ = nullptr;
  GameObject* object_ = nullptr;
  ComponentKind* kind_ = nullptr;  // set when it joins an object
  SlotId id_;
  std::uint32_t phases_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool live_ = false;  // OnEnable ran and OnDisable has not since
  bool started_ = false;
  bool queuedForStart_ = false;
  bool destroyRequested_ = false;
  bool destroying_ = false;  // being torn down right now
  std::int32_t listSlots_[4] = {-1, -1, -1, -1};
  std::vector<std::uint32_t> routines_;  // scheduler slots of the routines this component owns
};

// Derive from Behaviour<Self>: it supplies the copy used when an object is copied.
template <class Self>
class Behaviour : public Component {
 public:
  Behaviour() = default;

 protected:
  Behaviour(const Behaviour&) = default;

 private:
  std::unique_ptr<Component> CloneComponent() const override {
    return std::make_unique<Self>(static_cast<const Self&>(*this));
  }
};

// Which hooks a component type overrides, worked out at compile time.
template <class T>
constexpr std::uint32_t PhasesOf() {
  std::uint32_t mask = 0;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) mask |= kPhaseUpdate;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) mask |= kPhaseFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) mask |= kPhaseLateUpdate;
  if constexpr (!std::is_same_v<decltype(&T::OnGUI), void (Component::*)()>) mask |= kPhaseGui;
  if constexpr (!std::is_same_v<decltype(&T::Start), void (Component::*)()>) mask |= kPhaseStart;
  if constexpr (!std::is_same_v<decltype(&T::OnSceneLoaded), void (Component::*)(int)>) mask |= kPhaseSceneLoaded;
  return mask;
}

template <class T>
Ref<T>::Ref(T* component) {
  if (component != nullptr) {
    engine_ = &component->GetEngine();
    id_ = component->Id();
  }
}

}  // namespace engine
