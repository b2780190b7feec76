#include "game/player/soldier_ownership.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "game/player/fps_controller.h"
#include "game/player/fps_mouse_look.h"
#include "net/package/network_identity.h"

namespace game {

void SoldierOwnership::Start() {
  const auto* identity = GetComponent<net::NetworkIdentity>();
  isLocal = identity == nullptr || identity->IsMine();
  if (isLocal) {
    Object().SetTag(std::string(kLocalSoldierTag));
    if (engine::GameObject* rig = firstPersonView.Get()) rig->SetActive(true);
    return;
  }
  if (auto* controller = GetComponent<FPSController>()) controller->SetEnabled(false);
  if (auto* yaw = GetComponent<FPSMouseLook>()) yaw->SetEnabled(false);
  if (engine::GameObject* rig = firstPersonView.Get()) rig->SetActive(false);
}

FPSController* FindLocalSoldier(const engine::Engine& engine) {
  for (engine::GameObject* o : engine.FindObjectsWithTag(kLocalSoldierTag))
    if (auto* controller = o->GetComponent<FPSController>()) return controller;
  return nullptr;
}

void SoldierOwnership::Reflect(engine::Reflector& r) { r.Field("firstPersonView", firstPersonView); }

}  // namespace game
