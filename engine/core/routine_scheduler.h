#pragma once
// Internal: runs the routines of one engine instance.
//
// Each routine sits in a slot (index + generation, so a RoutineHandle reads as not running once
// the slot moves on) and in exactly one wait structure: a min-heap of wake times for seconds,
// lists for the next frame, the end of the frame and conditions, or the waiter list of another
// routine. Structures are cleaned lazily: an entry whose wait serial no longer matches the
// routine's current wait is stale and skipped.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/routine.h"
#include "engine/core/slot_map.h"
#include "engine/core/timer_heap.h"

namespace engine {

class Component;
class Engine;

class RoutineScheduler {
 public:
  explicit RoutineScheduler(Engine& engine);
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  RoutineHandle Start(Component& owner, Routine routine, std::string name);
  void Stop(RoutineHandle handle);
  void StopNamed(Component& owner, std::string_view name);
  void StopAll(Component& owner);
  [[nodiscard]] bool IsRunning(RoutineHandle handle) const;
  [[nodiscard]] bool IsRunning(const Component& owner, std::string_view name) const;
  std::size_t Count() const { return entries_.Live(); }

  // Records how the routine in `slot` waits; false: it goes on at once.
  bool Suspend(std::uint32_t slot, RoutineWait wait);

  // The frame's routine phase: next-frame, condition, seconds and routine waits.
  void RunFrame();
  // After the GUI passes.
  void RunEndOfFrame();

 private:
  struct Waiter {
    std::uint32_t slot;
    std::uint64_t serial;
  };
  struct Entry {
    Routine::Handle handle;
    bool running = false;
    bool stopRequested = false;
    SlotId owner;
    std::string name;
    RoutineWait::Kind waitKind = RoutineWait::Kind::None;
    std::uint64_t waitSerial = 0;
    std::int64_t waitFrame = 0;
    std::function<bool()> condition;
    std::vector<Waiter> waiters;  // routines waiting for this one to end
  };
  bool Current(const Waiter& w) const;
  bool WaitBegunBefore(const Entry& e) const;
  void Resume(std::uint32_t slot);
  // Ends the routine in `slot`: destroys its frame, wakes its waiters, frees the slot.
  void Finish(std::uint32_t slot);
  void RunList(std::vector<Waiter>& list, bool sameFrameToo);
  void RunConditions();
  void RunTimers();
  void RunReady();

  Engine& engine_;
  SlotMap<Entry> entries_;
  std::uint64_t nextSerial_ = 1;
  TimerHeap timers_;
  std::vector<Waiter> nextFrame_;
  std::vector<Waiter> endOfFrame_;
  std::vector<Waiter> conditions_;
  std::vector<Waiter> ready_;  // their awaited routine ended
  std::vector<Waiter> scratch_;
  std::vector<Waiter> conditionScratch_;
  std::vector<Timer> deferred_;
};

}  // namespace engine
