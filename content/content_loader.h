#pragma once
// Reads the content manifest (game.json) and every file it names.
//
//   {"menu": "scenes/menu.json",
//    "maps": ["maps/harbour.json", "maps/foundry.json"],
//    "templates": ["templates/buy_spot.json"],
//    "qualityLevels": ["Very Low", "Low", "Medium", "High", "Very High", "Ultra"],
//    "skin": "skin.json",
//    "surfaces": "surfaces.json",
//    "models": "models.json",
//    "images": [{"name": "skin/emblem", "file": "images/emblem.png", "wrap": "clamp", "filter": "linear"}]}
//
// A scene file is {"name": "Menu", "objects": [object...]}; a template file is one object, whose
// name is the template's name; the object format is in object_reader.h, the map format in
// map_reader.h, the skin format in skin_reader.h, the surfaces' looks in surface_looks.h (without
// them every box wears a plain grey), the meshes and materials in model_reader.h. Images are
// pictures shipped as files (PNG, JPEG, TGA, BMP), drawn by name like the generated sprites. Renderers of
// the templates and the menu must name meshes and materials that exist. Every map gets a preview sprite under its
// "preview" name, and "preview/default" is made for maps without one. The connect menu's
// "availableMaps" must name maps of the build and previews that exist.
#include <memory>
#include <string>
#include <string_view>

#include "content/game_content.h"

namespace engine {
class ComponentTypes;
}

namespace content {

// `directory` is the platform's asset root (engine::Platform). Errors name the file and the field; nothing is returned
// then. With `types`, every component type the files name must be registered.
std::shared_ptr<const GameContent> LoadContent(const std::string& directory, const engine::ComponentTypes* types,
                                               std::string* error);

// Reads a whole file of at most `maxBytes`; false with `error` set otherwise.
[[nodiscard]] bool ReadTextFile(const std::string& path, std::string& text, std::string* error,
                                std::size_t maxBytes = 4u << 20);

}  // namespace content
