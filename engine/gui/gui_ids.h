#pragma once
// Control identity (internal). A control's id is a hash of what it is (its kind and label, or a
// name the caller gave it) seeded by the scopes it is drawn in: the component whose GUI callback
// runs, the window, and the caller's PushId scopes. Controls of the same kind and label in one
// scope are told apart by their order among themselves (the second "+" of a scope is "+" #2), so
// only they shift when one of them comes or goes; a caller who needs more gives them scopes.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/gui/gui_types.h"

namespace engine::gui_detail {

GuiId HashId(std::string_view text, GuiId seed);
GuiId HashId(std::uint64_t value, GuiId seed);

// Counts, within one pass, how often each base id was asked for, so repeats get ids of their
// own. Cleared per pass without freeing: a steady GUI allocates nothing.
class OccurrenceCounter {
 public:
  void Clear();
  // 0 the first time `base` is seen in this pass, then 1, 2...
  std::uint32_t Next(GuiId base);

 private:
  struct Slot {
    GuiId id = 0;
    std::uint32_t count = 0;
    std::uint32_t pass = 0;
  };
  void Grow();
  std::vector<Slot> slots_;
  std::uint32_t pass_ = 1;
  std::size_t used_ = 0;
};

}  // namespace engine::gui_detail
