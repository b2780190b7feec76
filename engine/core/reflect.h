#pragma once
// Editor-set fields of a component, visited by name. One visitor applies template data, another
// remaps references when an object tree is copied, another dumps values for tools.
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/handle.h"
#include "engine/math/types.h"

namespace engine {

// A component reference seen by a visitor: the referenced component (nullptr for none), and how
// to find a component of the referenced type on an object. A visitor that changes the reference
// sets `component` (for instance to find(object)) and returns true.
struct ComponentRefField {
  Component* component = nullptr;
  Component* (*find)(GameObject&) = nullptr;
};

class Reflector {
 public:
  virtual ~Reflector() = default;
  virtual void Field(std::string_view name, bool& v) = 0;
  virtual void Field(std::string_view name, int& v) = 0;
  virtual void Field(std::string_view name, float& v) = 0;
  virtual void Field(std::string_view name, double& v) = 0;
  virtual void Field(std::string_view name, std::string& v) = 0;
  virtual void Field(std::string_view name, Vec2& v) = 0;
  virtual void Field(std::string_view name, Vec3& v) = 0;
  virtual void Field(std::string_view name, Vec4& v) = 0;
  virtual void Field(std::string_view name, Quat& v) = 0;
  virtual void Field(std::string_view name, Color& v) = 0;
  virtual void Field(std::string_view name, Rect& v) = 0;
  virtual void Field(std::string_view name, ObjectRef& v) = 0;
  // Returns false when the visitor does not touch the reference.
  virtual bool Field(std::string_view name, ComponentRefField& v) = 0;

  // Lists and nested records. BeginList reads or sets the element count; the caller resizes.
  virtual bool BeginList(std::string_view name, std::size_t& count) = 0;
  virtual void BeginElement(std::size_t index) = 0;
  virtual void EndElement() = 0;
  virtual void EndList() = 0;
  virtual bool BeginRecord(std::string_view name) = 0;
  virtual void EndRecord() = 0;

  template <class T>
  void Field(std::string_view name, Ref<T>& ref);
  template <class E>
  requires std::is_enum_v<E>
  void Field(std::string_view name, E& e) {
    int v = static_cast<int>(e);
    Field(name, v);
    e = static_cast<E>(v);
  }
  // A list of values or of records (types with a Reflect(Reflector&) member).
  template <class T>
  void Field(std::string_view name, std::vector<T>& items) {
    std::size_t n = items.size();
    if (!BeginList(name, n)) return;
    items.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      BeginElement(i);
      Element(items[i]);
      EndElement();
    }
    EndList();
  }
  template <class T>
  requires requires(T& t, Reflector& r) { t.Reflect(r); }
  void Record(std::string_view name, T& record) {
    if (!BeginRecord(name)) return;
    record.Reflect(*this);
    EndRecord();
  }

 private:
  template <class T>
  void Element(T& item) {
    if constexpr (requires(Reflector & r) { item.Reflect(r); }) {
      item.Reflect(*this);
    } else {
      Field({}, item);
    }
  }
};

}  // namespace engine

#include "engine/core/game_object.h"

namespace engine {

template <class T>
void Reflector::Field(std::string_view name, Ref<T>& ref) {
  ComponentRefField f;
  f.component = ref.Get();
  f.find = [](GameObject& o) -> Component* { return o.GetComponent<T>(); };
  if (Field(name, f)) ref = Ref<T>(dynamic_cast<T*>(f.component));
}

}  // namespace engine
