#pragma once
// The GUI skin as data: the engine's own look with our changes on top, and the sprites its
// styles name, generated from a few parameters.
//
//   {"name": "Skarnhold", "font": "",
//    "sprites": [{"name": "skarnhold/box", "kind": "panel", "size": [32, 32], "fill": [r, g, b, a],
//                 "border": [r, g, b, a], "radius": 4},
//                {"name": "skarnhold/close", "kind": "close", "size": [25, 25], "face": [...], "cross": [...]}],
//    "styles": {"button": {"fontSize": 15, "textColor": [1, 1, 1], "background": "skarnhold/button",
//                          "hoverBackground": "...", "activeBackground": "...", "focusedBackground": "...",
//                          "padding": [left, right, top, bottom]}}}
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/sprite.h"
#include "engine/gui/gui_style.h"

namespace engine {
class Data;
}

namespace content {

struct SkinData {
  std::shared_ptr<const engine::GuiSkin> skin;
  std::vector<Sprite> sprites;
};

[[nodiscard]] std::optional<SkinData> ReadSkin(const engine::Data& data, std::string_view what, std::string* error);

}  // namespace content
