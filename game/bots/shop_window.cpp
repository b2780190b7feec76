/*
 * Works the buy window through its drawn controls instead of its data. ReadShopWindow walks them
 * in order, gathering label texts until a weapon's button closes the offer. ScrollIntoView finds a
 * control outside its view and clicks the scroll bar that leads to it.
 */
#include "game/bots/shop_window.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "engine/gui/gui.h"
#include "engine/gui/gui_automation.h"
#include "engine/gui/gui_types.h"
#include "game/windows/buy_menu.h"

namespace game::bots {
namespace {

// The number after `prefix` at the start of `text` (and before `suffix` at its end).
std::optional<int> NumberIn(std::string_view text, std::string_view prefix, std::string_view suffix = {}) {
  // The length is checked first so that prefix and suffix cannot overlap in a short text.
  if (text.size() < prefix.size() + suffix.size() || text.substr(0, prefix.size()) != prefix ||
      text.substr(text.size() - suffix.size()) != suffix)
    return std::nullopt;
  const std::string_view digits = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The number must fill all that is left: "2500 $" gives 2500 for the suffix " $", while "2,500
  // $" or a missing number gives none.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

std::vector<ShopOffer> ReadShopWindow(const engine::Gui& gui) {
  const std::string buttonPrefix = BuyMenu::ItemButtonName("");
  std::vector<ShopOffer> offers;
  // This depends on each weapon's labels being drawn before its button.
  ShopOffer box;  // the texts read since the last weapon's button
  for (const engine::GuiDrawCommand& c : engine::gui_automation::Controls(gui)) {
    if (c.kind == engine::GuiControlKind::Label) {
      if (const auto price = NumberIn(c.text, "", " $")) box.price = *price;
      else if (const auto clip = NumberIn(c.text, "Ammo per clip: ")) box.clip = *clip;
      else if (const auto head = NumberIn(c.text, "Head damage: ")) box.headDamage = *head;
      continue;
    }
    // A name that is only the prefix is skipped too, as it would leave the weapon's name empty.
    if (c.kind != engine::GuiControlKind::Button || c.name.size() <= buttonPrefix.size() ||
        c.name.compare(0, buttonPrefix.size(), buttonPrefix) != 0)
      continue;
    box.name = c.name.substr(buttonPrefix.size());
    box.equipped = c.text == "Equipped";
    box.buyable = c.enabled && !box.equipped;  // a button scrolled out of view is still there
    offers.push_back(std::move(box));
    // Cleared so that a weapon lacking one of the labels gets 0 instead of the previous weapon's
    // value.
    box = {};
  }
  return offers;
}

// Makes at most one click per call, so a control several pages away takes repeated calls.
bool ScrollIntoView(engine::Gui& gui, std::string_view name) {
  namespace automation = engine::gui_automation;
  const engine::GuiDrawCommand* control = automation::Find(gui, name);
  if (control == nullptr || automation::VisibleCentre(*control)) return false;
  const engine::Rect& view = control->clip;
  // One unit of slack absorbs rounding: in a view from 100 to 300, a control starting at 299 or
  // later counts as below it.
  const bool down = control->rect.y >= view.yMax() - 1, up = control->rect.yMax() <= view.y + 1;
  const bool right = control->rect.x >= view.xMax() - 1, left = control->rect.xMax() <= view.x + 1;
  // The view's bars sit along its right and bottom edges; a click on a bar beside its thumb
  // turns a page towards that end.
  for (const engine::GuiDrawCommand& c : automation::Controls(gui)) {
    if (c.kind != engine::GuiControlKind::Scrollbar) continue;
    // A bar belongs to this view when it starts within 1 of the view's edge, and its longer side
    // tells its direction. This leaves out the bars of views elsewhere.
    const bool vertical = std::abs(c.rect.x - view.xMax()) < 1 && c.rect.height > c.rect.width;
    const bool horizontal = std::abs(c.rect.y - view.yMax()) < 1 && c.rect.width > c.rect.height;
    if (vertical && (down || up)) {
      // Two units inside the end of the bar, and centred across it, so that the click lands on the
      // bar itself.
      automation::ClickAt(gui, {c.rect.x + c.rect.width / 2, down ? c.rect.yMax() - 2 : c.rect.y + 2});
      return true;
    }
    if (horizontal && (right || left)) {
      automation::ClickAt(gui, {right ? c.rect.xMax() - 2 : c.rect.x + 2, c.rect.y + c.rect.height / 2});
      return true;
    }
  }
  return false;
}

}  // namespace game::bots
