#pragma once
// The scenes of the build: a list by build index (0 is the menu), each with a name and the code
// that fills it with objects.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;

struct SceneInfo {
  std::string name;
  std::function<void(Engine&)> build;
};

class SceneList {
 public:
  int Add(SceneInfo scene) {
    scenes_.push_back(std::move(scene));
    return static_cast<int>(scenes_.size()) - 1;
  }
  int Count() const { return static_cast<int>(scenes_.size()); }
  const SceneInfo* ByIndex(int index) const {
    return index >= 0 && index < Count() ? &scenes_[static_cast<std::size_t>(index)] : nullptr;
  }
  int IndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < scenes_.size(); ++i)
      if (scenes_[i].name == name) return static_cast<int>(i);
    return -1;
  }

 private:
  std::vector<SceneInfo> scenes_;
};

}  // namespace engine
