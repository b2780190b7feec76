/*
 * Passes trigger contacts on to the soldier's controller, which does the climbing: entry assigns
 * this ladder and exit removes it. Both go through ControllerOf, which ignores objects without the
 * local soldier's tag.
 */
#include "game/player/ladder_script.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "game/player/fps_controller.h"
#include "game/player/soldier_ownership.h"

namespace game {

void LadderScript::Awake() {
  if (auto* box = GetComponent<engine::BoxCollider>()) box->SetTrigger(true);
}

FPSController* LadderScript::ControllerOf(engine::Collider& other) {
  if (!other.Object().CompareTag(kLocalSoldierTag)) return nullptr;
  // The cached controller spares a component lookup on each contact; an empty reference falls
  // through to a new one.
  if (FPSController* known = fc.Get()) return known;
  FPSController* found = other.Object().GetComponent<FPSController>();
  if (found != nullptr) fc = found;
  return found;
}

void LadderScript::OnTriggerEnter(engine::Collider& other) {
  if (FPSController* controller = ControllerOf(other)) controller->AssignLadder(Object());
}

void LadderScript::OnTriggerExit(engine::Collider& other) {
  if (FPSController* controller = ControllerOf(other)) controller->RemoveLadder(Object());
}

}  // namespace game
