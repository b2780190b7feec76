#pragma once
// Object templates: a named description of an object tree with its components and their
// editor-set field values, turned into live objects by Engine::Instantiate.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/data.h"
#include "engine/math/types.h"

namespace engine {

struct ComponentSpec {
  std::string type;  // a registered component type name
  bool enabled = true;
  // Field name -> value. Object references are paths from the template root ("Body/Head",
  // "" for the root itself); component references name the object path.
  Data fields = Data(Data::Table{});
};

struct ObjectSpec {
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  Vec3 position{0, 0, 0};  // local
  Vec3 eulerAngles{0, 0, 0};  // local, degrees
  Vec3 scale{1, 1, 1};
  std::vector<ComponentSpec> components;
  std::vector<ObjectSpec> children;
};

struct ObjectTemplate {
  std::string name;
  ObjectSpec root;
};

// Component types that templates can name, per engine instance.
class ComponentTypes {
 public:
  struct Entry {
    std::function<std::unique_ptr<Component>()> create;
    std::uint32_t phases = 0;
  };
  // Under the type's own name, the one its TypeName() gives.
  template <class T>
  void Register() {
    Register<T>(std::string(T::kTypeName));
  }
  template <class T>
  void Register(std::string name) {
    types_[std::move(name)] = Entry{[] { return std::unique_ptr<Component>(std::make_unique<T>()); }, PhasesOf<T>()};
  }
  const Entry* Find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, Entry, std::less<>> types_;
};

class TemplateLibrary {
 public:
  // Replaces a template of the same name.
  void Add(ObjectTemplate t) {
    std::string name = t.name;  // taken first: the right-hand side below moves `t`
    templates_[std::move(name)] = std::make_shared<ObjectTemplate>(std::move(t));
  }
  const ObjectTemplate* Find(std::string_view name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : it->second.get();
  }

 private:
  std::map<std::string, std::shared_ptr<ObjectTemplate>, std::less<>> templates_;
};

}  // namespace engine
