#pragma once
// Weak references. An object or component is named by a slot index and a generation; once it is
// destroyed the slot's generation moves on and every reference to it reads as absent.
#include <cstdint>
#include <functional>

namespace engine {

class Engine;
class GameObject;
class Component;

struct SlotId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0 never names a live slot
  constexpr bool operator==(const SlotId&) const = default;
  constexpr explicit operator bool() const { return generation != 0; }
};

// Resolves an id to a live object or component through the engine that owns it.
GameObject* ResolveObject(const Engine* engine, SlotId id);
Component* ResolveComponent(const Engine* engine, SlotId id);

class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(std::nullptr_t) {}  // NOLINT: a null reference reads naturally as nullptr
  ObjectRef(GameObject* object);  // NOLINT: taking a reference to a live object is implicit
  GameObject* Get() const { return ResolveObject(engine_, id_); }
  GameObject* operator->() const { return Get(); }
  GameObject& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool Alive() const { return Get() != nullptr; }
  SlotId Id() const { return id_; }
  Engine* Owner() const { return engine_; }
  bool operator==(const ObjectRef& o) const { return id_ == o.id_ && engine_ == o.engine_; }

 private:
  Engine* engine_ = nullptr;
  SlotId id_;
};

// Weak reference to a component of type T (T derives from Component).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT
  Ref(T* component);  // NOLINT
  T* Get() const { return static_cast<T*>(ResolveComponent(engine_, id_)); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool Alive() const { return Get() != nullptr; }
  SlotId Id() const { return id_; }
  bool operator==(const Ref& o) const { return id_ == o.id_ && engine_ == o.engine_; }

 private:
  Engine* engine_ = nullptr;
  SlotId id_;
};

}  // namespace engine
