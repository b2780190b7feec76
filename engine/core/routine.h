#pragma once
// Resumable routines: C++20 coroutines that wait on game time, frames or conditions.
//
//   engine::Routine Blink(float period) {
//     for (;;) { Toggle(); co_await engine::WaitSeconds(period); }
//   }
//   StartRoutine(Blink(0.5f), "Blink");
//
// A routine belongs to the component that started it: it never keeps the component alive, and
// it is destroyed (its locals' destructors run) when the component is destroyed or its object is
// deactivated, or when it is stopped.
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "engine/core/coroutine.h"
#include "engine/core/handle.h"
#include "engine/core/time.h"

namespace engine {

class RoutineScheduler;

// Names a started routine; reads as not running once it has finished or been stopped.
struct RoutineHandle {
  SlotId id;
  constexpr explicit operator bool() const { return static_cast<bool>(id); }
};

class Routine {
 public:
  struct promise_type {
    RoutineScheduler* scheduler = nullptr;
    std::uint32_t slot = 0;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&&) = delete;
  Routine(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  // Hands the coroutine to the scheduler.
  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

// How a suspended routine waits; filled in by the awaitables below.
struct RoutineWait {
  enum class Kind : std::uint8_t { None, Seconds, NextFrame, EndOfFrame, Condition, Routine };
  Kind kind = Kind::None;
  double seconds = 0;
  std::function<bool()> condition;  // resume once this returns true
  RoutineHandle awaited;
};

// Called by the awaitables; records the wait on the routine's scheduler. Returns false when
// the routine goes on at once (it waits for a routine that is not running).
bool SuspendRoutine(Routine::Handle h, RoutineWait wait);

struct WaitBase {
  bool await_ready() const noexcept { return false; }
  void await_resume() const noexcept {}
};

// Every wait resumes in a later frame than the one it began in, except EndOfFrame (the same
// frame's end) and WaitFor (as soon as the awaited routine ends).

// Resumes in the first frame whose game time is at least `seconds` later.
struct WaitSeconds : WaitBase {
  double seconds;
  explicit WaitSeconds(double s) : seconds(s) {}
  explicit WaitSeconds(float s) : seconds(SecondsFromFloat(s)) {}
  explicit WaitSeconds(int s) : seconds(s) {}
  bool await_suspend(Routine::Handle h) const {
    return SuspendRoutine(h, {RoutineWait::Kind::Seconds, seconds, {}, {}});
  }
};

// Resumes in the next frame's routine phase.
struct NextFrame : WaitBase {
  bool await_suspend(Routine::Handle h) const { return SuspendRoutine(h, {RoutineWait::Kind::NextFrame, 0, {}, {}}); }
};

// Resumes after this frame's GUI passes.
struct EndOfFrame : WaitBase {
  bool await_suspend(Routine::Handle h) const { return SuspendRoutine(h, {RoutineWait::Kind::EndOfFrame, 0, {}, {}}); }
};

// Resumes in the first routine phase where `condition` holds (tested once per frame).
struct WaitUntil : WaitBase {
  std::function<bool()> condition;
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  bool await_ready() const { return condition(); }
  bool await_suspend(Routine::Handle h) {
    return SuspendRoutine(h, {RoutineWait::Kind::Condition, 0, std::move(condition), {}});
  }
};

struct WaitWhile : WaitBase {
  std::function<bool()> condition;
  explicit WaitWhile(std::function<bool()> c) : condition(std::move(c)) {}
  bool await_ready() const { return !condition(); }
  bool await_suspend(Routine::Handle h) {
    return SuspendRoutine(h, {RoutineWait::Kind::Condition, 0, [c = std::move(condition)] { return !c(); }, {}});
  }
};

// Resumes once another routine has finished or been stopped.
struct WaitFor : WaitBase {
  RoutineHandle routine;
  explicit WaitFor(RoutineHandle r) : routine(r) {}
  bool await_suspend(Routine::Handle h) const {
    return SuspendRoutine(h, {RoutineWait::Kind::Routine, 0, {}, routine});
  }
};

}  // namespace engine
