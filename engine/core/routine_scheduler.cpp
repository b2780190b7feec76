/*
 * Drives coroutines from one wait to the next. Start puts a routine in a slot and runs it at once
 * to its first wait; Suspend, called by the awaitables while the routine runs, files that wait in
 * a queue; RunFrame and RunEndOfFrame later hand the due waits to Resume. Resume calls Finish when
 * the body has ended or was asked to stop, and Finish queues the routines waiting for it in
 * ready_. Resumed code can start and stop routines, so entries are addressed by slot index.
 */
#include "engine/core/routine_scheduler.h"

#include <algorithm>
#include <exception>

#include "engine/core/engine.h"

namespace engine {

namespace {
// An exception_ptr cannot be read directly, so it is thrown again and caught by type. It must not
// be null; Resume tests that first.
std::string Describe(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}
}  // namespace

bool SuspendRoutine(Routine::Handle h, RoutineWait wait) {
  RoutineScheduler* scheduler = h.promise().scheduler;
  return scheduler != nullptr && scheduler->Suspend(h.promise().slot, std::move(wait));
}

RoutineScheduler::RoutineScheduler(Engine& engine) : engine_(engine) {}

RoutineScheduler::~RoutineScheduler() {
  // Finish looks up each owner through the engine, so the engine must still be able to resolve
  // components here. An entry on the stack is passed over, as a coroutine may be destroyed only
  // while suspended.
  for (std::uint32_t slot = 0; slot < entries_.size(); ++slot)
    if (entries_.InUse(slot) && !entries_[slot].running) Finish(slot);
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine, std::string name) {
  Routine::Handle h = routine.Release();
  if (!h) return {};
  if (owner.destroying_ || !owner.Object().ActiveInHierarchy()) {
    engine_.GetLog().Error("StartRoutine: \"" + owner.Object().Name() + "\" is inactive or being destroyed");
    h.destroy();
    return {};
  }
  if (!name.empty()) StopNamed(owner, name);  // a named routine replaces the running one

  const std::uint32_t slot = entries_.Acquire();
  Entry& e = entries_[slot];
  e.handle = h;
  e.running = false;
  e.stopRequested = false;
  e.owner = owner.Id();
  e.name = std::move(name);
  e.waitKind = RoutineWait::Kind::None;
  e.waitSerial = 0;
  h.promise().scheduler = this;
  h.promise().slot = slot;
  owner.routines_.push_back(slot);
  // Taken before Resume: a routine that ends in its first stretch releases the slot, and this id
  // then reads as not running. An id taken afterwards would name the slot's next use.
  const RoutineHandle handle{entries_.IdOf(slot)};
  Resume(slot);
  return handle;
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  const SlotId id = handle.id;
  const Entry* e = entries_.Find(id);
  return e != nullptr && !e->stopRequested;
}

bool RoutineScheduler::IsRunning(const Component& owner, std::string_view name) const {
  for (std::uint32_t slot : owner.routines_) {
    const Entry& e = entries_[slot];
    if (entries_.InUse(slot) && !e.stopRequested && e.name == name) return true;
  }
  return false;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  if (!IsRunning(handle)) return;
  Entry& e = entries_[handle.id.index];
  if (e.running) {
    e.stopRequested = true;  // it is on the stack: it goes at its next suspension
  } else {
    Finish(handle.id.index);
  }
}

void RoutineScheduler::StopNamed(Component& owner, std::string_view name) {
  for (std::size_t i = 0; i < owner.routines_.size();) {
    const std::uint32_t slot = owner.routines_[i];
    Entry& e = entries_[slot];
    // Skipping flagged entries lets a routine start its own replacement: the old one, still on the
    // stack, and the new one share the name for a while in separate slots.
    if (e.name == name && !e.stopRequested) {
      Stop(RoutineHandle{entries_.IdOf(slot)});
      // Finish took it out of the owner's list; a running one stays in it until it suspends.
      if (i < owner.routines_.size() && owner.routines_[i] == slot) ++i;
    } else {
      ++i;
    }
  }
}

void RoutineScheduler::StopAll(Component& owner) {
  for (std::size_t i = 0; i < owner.routines_.size();) {
    const std::uint32_t slot = owner.routines_[i];
    Entry& e = entries_[slot];
    if (!e.stopRequested) {
      Stop(RoutineHandle{entries_.IdOf(slot)});
      if (i < owner.routines_.size() && owner.routines_[i] == slot) ++i;
    } else {
      ++i;
    }
  }
}

bool RoutineScheduler::Suspend(std::uint32_t slot, RoutineWait wait) {
  Entry& e = entries_[slot];
  const Time& time = engine_.GetTime();
  if (wait.kind == RoutineWait::Kind::Routine) {
    const SlotId awaited = wait.awaited.id;
    if (!IsRunning(wait.awaited)) return false;
    if (awaited.index == slot) {
      engine_.GetLog().Error("WaitFor: a routine cannot wait for itself");
      return false;
    }
    e.waitKind = wait.kind;
    e.waitSerial = nextSerial_++;
    e.waitFrame = time.frameCount;
    entries_[awaited.index].waiters.push_back({slot, e.waitSerial});
    return true;
  }
  e.waitKind = wait.kind;
  // A new serial for each wait keeps older queue entries of this slot from matching. Zero is left
  // for "no wait", as nextSerial_ starts at 1.
  e.waitSerial = nextSerial_++;
  e.waitFrame = time.frameCount;
  const Waiter w{slot, e.waitSerial};
  switch (wait.kind) {
    case RoutineWait::Kind::Seconds: timers_.Push({time.time + wait.seconds, e.waitSerial, slot}); break;
    case RoutineWait::Kind::EndOfFrame: endOfFrame_.push_back(w); break;
    case RoutineWait::Kind::Condition:
      e.condition = std::move(wait.condition);
      conditions_.push_back(w);
      break;
    case RoutineWait::Kind::NextFrame:
    case RoutineWait::Kind::None:
    case RoutineWait::Kind::Routine:
      // A wait without a kind becomes a next-frame wait; left as None, Resume would take the
      // routine for one that nothing will wake, and end it.
      e.waitKind = RoutineWait::Kind::NextFrame;
      nextFrame_.push_back(w);
      break;
  }
  return true;
}

bool RoutineScheduler::Current(const Waiter& w) const {
  const Entry& e = entries_[w.slot];
  return entries_.InUse(w.slot) && !e.running && e.waitSerial == w.serial;
}

bool RoutineScheduler::WaitBegunBefore(const Entry& e) const { return e.waitFrame < engine_.GetTime().frameCount; }

void RoutineScheduler::Resume(std::uint32_t slot) {
  Entry& e = entries_[slot];
  e.running = true;
  e.waitKind = RoutineWait::Kind::None;
  e.waitSerial = 0;
  e.condition = nullptr;
  // Copied out because e may dangle once the routine runs. Stop only flags a running entry, so the
  // slot still belongs to this routine afterwards.
  Routine::Handle h = e.handle;
  h.resume();
  // `entries_` may have grown while it ran: look the entry up again.
  Entry& after = entries_[slot];
  after.running = false;
  if (h.done() || after.stopRequested || after.waitKind == RoutineWait::Kind::None) {
    if (h.done() && h.promise().error) {
      engine_.GetLog().Error("Routine \"" + after.name + "\" failed: " + Describe(h.promise().error));
    }
    Finish(slot);
  }
}

void RoutineScheduler::Finish(std::uint32_t slot) {
  Entry& e = entries_[slot];
  Routine::Handle h = e.handle;
  std::vector<Waiter> waiters = std::move(e.waiters);
  e.waiters.clear();
  e.handle = {};
  e.waitSerial = 0;
  e.condition = nullptr;
  e.name.clear();
  if (Component* owner = engine_.ResolveComponent(e.owner)) {
    auto& list = owner->routines_;
    auto it = std::find(list.begin(), list.end(), slot);
    if (it != list.end()) list.erase(it);
  }
  e.owner = {};
  // The entry is emptied before this release because a destructor run by h.destroy() may start a
  // routine that takes the same slot. Waiters are only queued below; RunReady resumes them.
  entries_.Release(slot);
  for (const Waiter& w : waiters)
    if (Current(w)) ready_.push_back(w);
  // Last, as the locals' destructors may call back into the engine.
  if (h) h.destroy();
}

void RoutineScheduler::RunList(std::vector<Waiter>& list, bool sameFrameToo) {
  if (list.empty()) return;
  // With the list swapped out, a routine that waits again while resumed is filed in the emptied
  // list and left for a later pass.
  scratch_.clear();
  scratch_.swap(list);
  for (std::size_t i = 0; i < scratch_.size(); ++i) {
    const Waiter w = scratch_[i];
    if (!Current(w)) continue;
    if (sameFrameToo || WaitBegunBefore(entries_[w.slot])) {
      Resume(w.slot);
    } else {
      list.push_back(w);
    }
  }
  scratch_.clear();
}

void RoutineScheduler::RunConditions() {
  if (conditions_.empty()) return;
  conditionScratch_.clear();
  conditionScratch_.swap(conditions_);
  for (const Waiter& w : conditionScratch_) {
    if (!Current(w)) continue;
    if (!WaitBegunBefore(entries_[w.slot])) {
      conditions_.push_back(w);
      continue;
    }
    // The condition may start or stop routines, and so move `entries_`: call it from outside.
    std::function<bool()> condition = std::move(entries_[w.slot].condition);
    const bool holds = condition && condition();
    if (!Current(w)) continue;  // the condition itself stopped it
    if (holds) {
      Resume(w.slot);
    } else {
      entries_[w.slot].condition = std::move(condition);
      conditions_.push_back(w);
    }
  }
  conditionScratch_.clear();
}

void RoutineScheduler::RunTimers() {
  const double now = engine_.GetTime().time + Time::kDueTolerance;
  deferred_.clear();
  Timer t;
  while (timers_.PopDue(now, t)) {
    const Waiter w{t.slot, t.serial};
    if (!Current(w)) continue;
    if (!WaitBegunBefore(entries_[t.slot])) {
      deferred_.push_back(t);  // began this frame: not before the next one
      continue;
    }
    Resume(t.slot);
  }
  // Put back only now: inside the loop, a timer that is due but began this frame would be popped
  // again without end. WaitSeconds(0) begun in frame 7 can come this way and resumes in frame 8.
  for (const Timer& d : deferred_) timers_.Push(d);
  deferred_.clear();
}

void RoutineScheduler::RunReady() {
  // Routines woken here may end others and wake more: the list grows while it is read.
  for (std::size_t i = 0; i < ready_.size(); ++i) {
    // Copied, as Resume may append to ready_ and move its storage. If A waits for B and B for C,
    // the end of C wakes B here, and when B ends, A follows in the same pass.
    const Waiter w = ready_[i];
    if (Current(w)) Resume(w.slot);
  }
  ready_.clear();
}

void RoutineScheduler::RunFrame() {
  // This first call takes routines whose awaited one ended before the phase; the last call takes
  // those whose awaited one ended during it.
  RunReady();
  RunList(nextFrame_, false);
  RunConditions();
  RunTimers();
  RunReady();
}

void RoutineScheduler::RunEndOfFrame() {
  RunList(endOfFrame_, true);
  RunReady();
}

}  // namespace engine
