/*
 * Runs component methods by name after a delay, once or repeatedly. An invocation is a slot in
 * `entries_` plus a timer in `timers_` that carries the slot and the serial it was pushed with.
 * Cancelling frees only the slot; its timer stays in the heap until RunDue pops it and finds that
 * the two no longer match.
 */
#include "engine/core/invocations.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/method_table.h"

namespace engine {

void Invocations::Add(Component& target, std::string_view method, double delaySeconds, double repeatSeconds) {
  MethodTable table;
  target.RegisterMethods(table);
  const std::function<void()>* call = table.Find(method);
  if (call == nullptr) {
    engine_.GetLog().Error("Invoke: \"" + target.Object().Name() + "\" has no method \"" + std::string(method) + "\"" +
                           (target.TypeName().empty() ? std::string() : " on " + std::string(target.TypeName())));
    return;
  }
  const std::uint32_t slot = entries_.Acquire();
  Entry& e = entries_[slot];
  e.target = target.Id();
  e.method = std::string(method);
  // Copied, because `call` points into the local `table`, which is gone when Add returns.
  e.call = *call;
  e.repeat = repeatSeconds;
  e.frame = engine_.GetTime().frameCount;
  Push(slot, engine_.GetTime().time + std::max(0.0, delaySeconds));
}

void Invocations::Push(std::uint32_t slot, double due) {
  Entry& e = entries_[slot];
  e.serial = nextSerial_++;
  timers_.Push({due, e.serial, slot});
}

void Invocations::Release(std::uint32_t slot) {
  Entry& e = entries_[slot];
  e.call = nullptr;
  e.method.clear();
  // Push hands out serials from 1, so 0 matches no timer.
  e.serial = 0;
  entries_.Release(slot);
}

void Invocations::Cancel(const Component& target, std::string_view method) {
  for (std::uint32_t slot = 0; slot < entries_.size(); ++slot) {
    const Entry& e = entries_[slot];
    if (entries_.InUse(slot) && e.target == target.Id() && (method.empty() || e.method == method)) Release(slot);
  }
}

bool Invocations::IsPending(const Component& target, std::string_view method) const {
  for (std::uint32_t slot = 0; slot < entries_.size(); ++slot) {
    const Entry& e = entries_[slot];
    if (entries_.InUse(slot) && e.target == target.Id() && (method.empty() || e.method == method)) return true;
  }
  return false;
}

void Invocations::RunDue() {
  const Time& time = engine_.GetTime();
  const double now = time.time + Time::kDueTolerance;
  deferred_.clear();
  Timer t;
  while (timers_.PopDue(now, t)) {
    Entry& e = entries_[t.slot];
    if (!entries_.InUse(t.slot) || e.serial != t.serial) continue;  // cancelled
    if (e.frame == time.frameCount) {
      deferred_.push_back(t);  // scheduled this frame: not before the next one
      continue;
    }
    if (engine_.ResolveComponent(e.target) == nullptr) {
      Release(t.slot);  // its component is gone
      continue;
    }
    // The call may add or cancel invocations (and so move `entries_`): hold what it needs.
    if (e.repeat <= 0) {
      // A repeat of 0 also ends here, after one run.
      std::function<void()> once = std::move(e.call);
      Release(t.slot);  // no longer pending while it runs
      once();
      continue;
    }
    // Tells this use of the slot from a later one, should the call cancel the invocation and a new
    // one take the slot.
    const SlotId use = entries_.IdOf(t.slot);
    std::function<void()> call = std::move(e.call);
    call();
    if (!entries_.Holds(use)) continue;  // cancelled by the call
    Entry& after = entries_[t.slot];
    if (engine_.ResolveComponent(after.target) == nullptr) {
      Release(t.slot);
      continue;
    }
    after.call = std::move(call);
    after.frame = time.frameCount;
    // Counted from the due time, not from now, so late frames add no drift: due 1.0 with repeat
    // 0.5, run at 1.02, gives 1.5. Run at 2.1 it also gives 1.5, which this loop pops again and
    // defers, so missed runs catch up one per frame.
    Push(t.slot, t.due + after.repeat);
  }
  // Put back only after the loop, which would otherwise pop these still-due timers without end.
  for (const Timer& d : deferred_) timers_.Push(d);
  deferred_.clear();
}

}  // namespace engine
