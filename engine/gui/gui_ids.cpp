#include "engine/gui/gui_ids.h"

#include <cstring>

namespace engine::gui_detail {
namespace {

// A 64-bit finaliser (the one of splitmix64): every input bit reaches every output bit.
std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBull;
  h ^= h >> 31;
  return h;
}

// 0 means "no control" everywhere in the GUI.
GuiId Fold(std::uint64_t h) {
  const auto id = static_cast<GuiId>(h ^ (h >> 32));
  return id != 0 ? id : 1;
}

}  // namespace

// Eight bytes at a time, one multiply each, and one full mix at the end: labels are hashed for
// every control of every pass.
GuiId HashId(std::string_view text, GuiId seed) {
  constexpr std::uint64_t kStep = 0x9E3779B97F4A7C15ull;
  std::uint64_t h = (seed ^ (static_cast<std::uint64_t>(text.size()) << 32)) * kStep;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t chunk;
    std::memcpy(&chunk, text.data() + i, 8);
    h = ((h ^ chunk) * kStep) ^ (h >> 29);
  }
  if (i < text.size()) {
    std::uint64_t tail = 0;
    std::memcpy(&tail, text.data() + i, text.size() - i);
    h = ((h ^ tail) * kStep) ^ (h >> 29);
  }
  return Fold(Mix(h));
}

GuiId HashId(std::uint64_t value, GuiId seed) { return Fold(Mix(Mix(value) ^ seed)); }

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
