#pragma once
// Internal: a vector of entries whose released slots are reused, so indices stay stable while
// an entry lives (routine handles and timers name entries by index).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

template <class T>
class SlotPool {
 public:
  // A free slot (a released one first); its entry keeps whatever the last user left in it.
  std::uint32_t Acquire() {
    std::uint32_t slot;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
    } else {
      slot = static_cast<std::uint32_t>(entries_.size());
      entries_.emplace_back();
    }
    ++live_;
    return slot;
  }
  void Release(std::uint32_t slot) {
    free_.push_back(slot);
    --live_;
  }

  T& operator[](std::size_t slot) { return entries_[slot]; }
  const T& operator[](std::size_t slot) const { return entries_[slot]; }
  std::size_t size() const { return entries_.size(); }
  std::size_t Live() const { return live_; }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::vector<T> entries_;
  std::vector<std::uint32_t> free_;
  std::size_t live_ = 0;
};

}  // namespace engine
