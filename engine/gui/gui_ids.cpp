#include "engine/gui/gui_ids.h"

namespace engine::gui_detail {
namespace {

constexpr std::uint32_t kFnvPrime = 16777619u;

// 0 means "no control" everywhere in the GUI.
GuiId NonZero(std::uint32_t h) { return h != 0 ? h : 1; }

}  // namespace

GuiId HashId(std::string_view text, GuiId seed) {
  std::uint32_t h = 2166136261u ^ seed;
  for (const char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= kFnvPrime;
  }
  // The length ends the text, so "ab" + "c" and "a" + "bc" scopes differ.
  h ^= static_cast<std::uint32_t>(text.size());
  h *= kFnvPrime;
  return NonZero(h);
}

GuiId HashId(std::uint64_t value, GuiId seed) {
  std::uint32_t h = 2166136261u ^ seed ^ 0x9E3779B9u;
  for (int i = 0; i < 8; ++i) {
    h ^= static_cast<std::uint32_t>((value >> (8 * i)) & 0xFFu);
    h *= kFnvPrime;
  }
  return NonZero(h);
}

void OccurrenceCounter::Clear() {
  ++pass_;
  used_ = 0;
  if (pass_ == 0) {  // wrapped: stale stamps could read as current
    for (Slot& s : slots_) s.pass = 0;
    pass_ = 1;
  }
}

std::uint32_t OccurrenceCounter::Next(GuiId base) {
  if ((used_ + 1) * 2 > slots_.size()) Grow();
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = base & mask;; i = (i + 1) & mask) {
    Slot& s = slots_[i];
    if (s.pass != pass_) {
      s = {base, 1, pass_};
      ++used_;
      return 0;
    }
    if (s.id == base) return s.count++;
  }
}

void OccurrenceCounter::Grow() {
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.pass != pass_) continue;
    std::size_t i = s.id & mask;
    while (slots_[i].pass == pass_) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

}  // namespace engine::gui_detail
