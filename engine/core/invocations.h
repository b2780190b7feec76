#pragma once
// Internal: delayed and repeating invocations of component methods by name.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/slot_map.h"
#include "engine/core/timer_heap.h"

namespace engine {

class Component;
class Engine;

class Invocations {
 public:
  explicit Invocations(Engine& engine) : engine_(engine) {}

  // `repeatSeconds` < 0: once. Unknown methods are refused with an error line.
  void Add(Component& target, std::string_view method, double delaySeconds, double repeatSeconds);
  // Empty `method`: every invocation of the component.
  void Cancel(const Component& target, std::string_view method);
  bool IsPending(const Component& target, std::string_view method) const;
  // Calls the invocations that are due (each at most once per frame).
  void RunDue();
  std::size_t Count() const { return entries_.Live(); }

 private:
  struct Entry {
    SlotId target;
    std::string method;
    std::function<void()> call;
    double repeat = -1;
    std::uint64_t serial = 0;
    std::int64_t frame = 0;  // frame it was scheduled in
  };
  void Release(std::uint32_t slot);
  void Push(std::uint32_t slot, double due);

  Engine& engine_;
  SlotMap<Entry> entries_;
  std::uint64_t nextSerial_ = 1;
  TimerHeap timers_;
  std::vector<Timer> deferred_;
};

}  // namespace engine
