#pragma once
// Player names and texts received from other peers end up inside rich text on the HUD. Made
// inert, markup in them shows as typed instead of acting as markup: an invisible word joiner
// (U+2060) goes after each '<', so no tag can begin there, whatever text the HUD puts around
// it. The visible characters stay the same, and text without '<' is returned unchanged.
#include <string>
#include <string_view>

namespace game {

std::string InertMarkup(std::string_view text);

}  // namespace game
