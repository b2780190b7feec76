#pragma once
// Internal: wake times of routines and invocations, earliest first (first come among equals).
#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine {

struct Timer {
  double due;
  std::uint64_t serial;  // order among equal times; also tells a current timer from a stale one
  std::uint32_t slot;
};

class TimerHeap {
 public:
  void Push(const Timer& t) {
    heap_.push_back(t);
    std::push_heap(heap_.begin(), heap_.end(), Later);
  }
  // Takes the earliest timer if it is due at `now`.
  bool PopDue(double now, Timer& out) {
    if (heap_.empty() || heap_.front().due > now) return false;
    std::pop_heap(heap_.begin(), heap_.end(), Later);
    out = heap_.back();
    heap_.pop_back();
    return true;
  }

 private:
  static bool Later(const Timer& a, const Timer& b) { return a.due != b.due ? a.due > b.due : a.serial > b.serial; }
  std::vector<Timer> heap_;
};

}  // namespace engine
