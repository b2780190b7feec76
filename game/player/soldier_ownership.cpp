/*
 * Finds this peer's own soldier by walking the objects tagged kLocalSoldierTag and returning the
 * first that carries an FPSController, or null.
 */
#include "game/player/soldier_ownership.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/player/fps_controller.h"

namespace game {

FPSController* FindLocalSoldier(const engine::Engine& engine) {
  for (engine::GameObject* o : engine.FindObjectsWithTag(kLocalSoldierTag))
    if (auto* controller = o->GetComponent<FPSController>()) return controller;
  return nullptr;
}

}  // namespace game
