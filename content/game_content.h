#pragma once
// Everything the game reads from its data files, parsed once and shared (read-only) by every
// engine instance that runs the game.
#include <memory>
#include <string>
#include <vector>

#include "content/map_data.h"
#include "engine/core/object_template.h"

namespace content {

// The menu scene, or any other scene made of objects only.
struct ObjectScene {
  std::string name;
  std::vector<engine::ObjectSpec> objects;
};

struct GameContent {
  std::string directory;
  ObjectScene menu;              // build index 0
  std::vector<MapData> maps;     // build indices from 1, in this order
  std::vector<engine::ObjectTemplate> templates;
  std::vector<std::string> qualityLevels;
};

}  // namespace content
