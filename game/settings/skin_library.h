#pragma once
// The GUI skins the game's content provides, by name, for the scene objects that name one.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/module.h"
#include "engine/gui/gui_style.h"

namespace engine {
class Engine;
}

namespace game {

class SkinLibrary : public engine::Module {
 public:
  explicit SkinLibrary(engine::Engine& /*engine*/) {}
  // A skin of the same name is replaced.
  void Add(std::shared_ptr<const engine::GuiSkin> skin) {
    for (auto& s : skins_)
      if (s->name == skin->name) {
        s = std::move(skin);
        return;
      }
    skins_.push_back(std::move(skin));
  }
  std::shared_ptr<const engine::GuiSkin> Find(std::string_view name) const {
    for (const auto& s : skins_)
      if (s->name == name) return s;
    return nullptr;
  }

 private:
  std::vector<std::shared_ptr<const engine::GuiSkin>> skins_;
};

}  // namespace game
