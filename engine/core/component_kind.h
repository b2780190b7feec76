#pragma once
// What the lookups by type learn about each concrete component type. GetComponent<T> and its
// relatives ask every component they pass whether it is a T; most say no, and a run-time cast
// that fails walks the whole class tree of the component first. A component's kind remembers,
// per type asked, whether its components are of it, so that a no costs a short scan. One set of
// kinds per engine instance; a component gets its kind when it joins an object.
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace engine {

class Component;

class ComponentKind {
 public:
  // Whether a component of this kind is a T (an instance of T or of a class derived from it).
  template <class T>
  bool Is(Component& component) {
    const std::type_info* asked = &typeid(T);
    for (const Answer& a : answers_)
      if (a.type == asked) return a.is;
    const bool is = dynamic_cast<T*>(&component) != nullptr;
    answers_.push_back({asked, is});
    return is;
  }

 private:
  struct Answer {
    const std::type_info* type;
    bool is;
  };
  std::vector<Answer> answers_;
};

class ComponentKinds {
 public:
  // The kind of the component's concrete type.
  ComponentKind& Of(const Component& component);

 private:
  std::unordered_map<std::type_index, std::unique_ptr<ComponentKind>> kinds_;
};

}  // namespace engine
