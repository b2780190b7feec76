/*
 * Forwards a component's routine and delayed-call requests to its engine, passing the component
 * along as owner so that names are looked up per component. These calls use the engine pointer
 * unchecked, so the component must have joined an engine first; SetEnabled works before that too
 * and then just records the flag.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/invocations.h"
#include "engine/core/routine_scheduler.h"

namespace engine {

Component::~Component() = default;

Transform& Component::GetTransform() const { return object_->GetTransform(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is already changed here, because the engine reads it to decide whether the component
  // goes live.
  if (engine_ != nullptr) engine_->OnComponentActivityChanged(*this);
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && !destroying_ && object_ != nullptr && object_->ActiveInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine, std::string name) {
  return engine_->Routines().Start(*this, std::move(routine), std::move(name));
}

void Component::StopRoutine(std::string_view name) { engine_->Routines().StopNamed(*this, name); }
void Component::StopRoutine(RoutineHandle handle) { engine_->Routines().Stop(handle); }
void Component::StopAllRoutines() { engine_->Routines().StopAll(*this); }
bool Component::IsRoutineRunning(std::string_view name) const { return engine_->Routines().IsRunning(*this, name); }

void Component::Invoke(std::string_view method, float delaySeconds) {
  // InvokeRepeating lets through positive intervals only, so -1 here cannot be confused with one.
  engine_->GetInvocations().Add(*this, method, SecondsFromFloat(delaySeconds), -1);
}

void Component::InvokeRepeating(std::string_view method, float delaySeconds, float repeatSeconds) {
  // Written as a negation so that NaN, which fails every comparison, is refused along with zero
  // and negative intervals.
  if (!(repeatSeconds > 0)) {
    engine_->GetLog().Error("InvokeRepeating(\"" + std::string(method) + "\"): the repeat interval must be positive");
    return;
  }
  engine_->GetInvocations().Add(*this, method, SecondsFromFloat(delaySeconds), SecondsFromFloat(repeatSeconds));
}

void Component::CancelInvoke(std::string_view method) {
  // The overload without arguments passes an empty name to mean every method, so an empty name
  // given here is ignored instead of cancelling them all.
  if (!method.empty()) engine_->GetInvocations().Cancel(*this, method);
}
void Component::CancelInvoke() { engine_->GetInvocations().Cancel(*this, {}); }
bool Component::IsInvoking(std::string_view method) const {
  return !method.empty() && engine_->GetInvocations().IsPending(*this, method);
}
bool Component::IsInvoking() const { return engine_->GetInvocations().IsPending(*this, {}); }

}  // namespace engine
