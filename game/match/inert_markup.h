#pragma once
// Player names and texts received from other peers end up inside rich text on the HUD. Made
// inert, markup in them shows as typed instead of acting as markup: an invisible word joiner
// (U+2060) goes after each '<', so no tag can begin there, whatever text the HUD puts around
// it; control characters and the marks that reorder text are dropped (game/hud/peer_text.h).
// The visible characters stay the same otherwise, and text without '<' or such characters is
// returned unchanged.
#include <string>
#include <string_view>

namespace game {

std::string InertMarkup(std::string_view text);

}  // namespace game
