#pragma once
// Generational slots: entries in a vector whose released slots are reused, so an index stays
// stable while its entry lives, and each use of a slot is named by its index and a generation
// (a SlotId). Releasing a slot moves its generation on, never to 0 (which names nothing), so
// every id handed out for the old use reads as absent from then on. Objects, components,
// routines and invocations all keep their entries here.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/assert.h"
#include "engine/core/handle.h"

namespace engine {

template <class T>
class SlotMap {
 public:
  // A free slot (a released one first), in use from now on; its entry keeps whatever the last
  // user left in it.
  std::uint32_t Acquire() {
    std::uint32_t slot;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
    } else {
      slot = static_cast<std::uint32_t>(slots_.size());
      slots_.emplace_back();
    }
    slots_[slot].inUse = true;
    ++live_;
    return slot;
  }
  // Ends the slot's use: ids of it read as absent from now on.
  void Release(std::uint32_t slot) {
    Slot& s = slots_[slot];
    SKARNHOLD_ASSERT(s.inUse, "a slot is released once per use");
    s.inUse = false;
    if (++s.generation == 0) s.generation = 1;
    free_.push_back(slot);
    --live_;
  }

  // The id of the slot's current use.
  [[nodiscard]] SlotId IdOf(std::uint32_t slot) const { return SlotId{slot, slots_[slot].generation}; }
  [[nodiscard]] bool InUse(std::uint32_t slot) const { return slots_[slot].inUse; }
  // Whether `id` names a use that has not been released.
  [[nodiscard]] bool Holds(SlotId id) const {
    return id.index < slots_.size() && slots_[id.index].inUse && slots_[id.index].generation == id.generation;
  }
  // The entry of `id`'s use, or null once that use was released (or for an id never handed out).
  [[nodiscard]] T* Find(SlotId id) { return Holds(id) ? &slots_[id.index].value : nullptr; }
  [[nodiscard]] const T* Find(SlotId id) const { return Holds(id) ? &slots_[id.index].value : nullptr; }

  T& operator[](std::size_t slot) { return slots_[slot].value; }
  const T& operator[](std::size_t slot) const { return slots_[slot].value; }
  // Slots ever made (in use or free): the bound of an index loop.
  [[nodiscard]] std::size_t size() const { return slots_.size(); }
  [[nodiscard]] std::size_t Live() const { return live_; }

 private:
  struct Slot {
    T value{};
    std::uint32_t generation = 1;
    bool inUse = false;
  };
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
  std::size_t live_ = 0;
};

}  // namespace engine
