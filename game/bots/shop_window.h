#pragma once
// The buy window as a bot reads it from the GUI's last frame: the weapons of the section shown,
// each from the texts of its box (price, rounds per clip, head damage) and its button, which
// the window names after the weapon.
#include <string_view>
#include <vector>

#include "game/bots/shop_choice.h"

namespace engine {
class Gui;
}

namespace game::bots {

// The offers in drawing order; none when the buy window was not drawn.
std::vector<ShopOffer> ReadShopWindow(const engine::Gui& gui);

// When the control named `name` lies out of its scroll view, one click on the view's bar towards
// it (a page on); false when it can be seen already, or is not drawn, or no bar leads to it.
bool ScrollIntoView(engine::Gui& gui, std::string_view name);

}  // namespace game::bots
