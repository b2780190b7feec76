#pragma once
// Makes an engine instance ready to run the game from loaded content: the component types,
// the templates, the scenes (the menu at build index 0, the maps from 1), the quality levels,
// the GUI skin, the sprites and surface textures (into the texture library, by name) and the
// surfaces' materials. The engine's, the client package's and the game's modules are installed
// first (InstallEngineModules, InstallClientModules, InstallGameModules).
#include <memory>
#include <string_view>

#include "content/game_content.h"
#include "engine/core/module.h"

namespace engine {
class Engine;
}

namespace content {

// The content an engine instance was given; sprites are found here by name.
class InstalledContent : public engine::Module {
 public:
  explicit InstalledContent(engine::Engine& /*engine*/) {}
  const GameContent* Get() const { return content_.get(); }
  const Sprite* FindSprite(std::string_view name) const { return content_ ? content_->FindSprite(name) : nullptr; }

 private:
  friend void Install(engine::Engine& engine, std::shared_ptr<const GameContent> content);
  std::shared_ptr<const GameContent> content_;
};

void Install(engine::Engine& engine, std::shared_ptr<const GameContent> content);

}  // namespace content
