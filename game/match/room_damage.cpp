// The round controller's part in the soldiers' damage and death: the links through which the
// combat code reaches it (the hit indicator, the respawn after the local soldier's death, the
// killer's feed entry), and what the death camera shows for the match's observers.
#include "engine/core/engine.h"
#include "game/combat/damage_links.h"
#include "game/combat/match_events.h"
#include "game/match/room_controller.h"
#include "net/package/network_identity.h"

namespace game {

void RoomController::LinkDamage() {
  DamageLinks& links = GetEngine().Get<DamageLinks>();
  const engine::Ref<RoomController> self(this);
  links.hitDetector = [self](int direction) {
    if (RoomController* rc = self.Get()) rc->DoHitDetector(direction);
  };
  links.deathRespawn = [self](std::int32_t killer) {
    RoomController* rc = self.Get();
    if (rc == nullptr) return;
    rc->PrepareRespawn(-killer, false);
    if (const MatchEvents* events = rc->GetEngine().Find<MatchEvents>()) {
      engine::GameObject* target = rc->Life().cameraTarget().Get();
      const auto* identity =
          target != nullptr ? target->GetTransform().Root()->Object().GetComponent<net::NetworkIdentity>() : nullptr;
      events->DeathCamera({.killer = killer, .followsKiller = identity != nullptr && identity->OwnerActor() == killer});
    }
  };
  links.reportKill = [self](const std::string& killedName, const std::string& text, int killedTeam) {
    if (RoomController* rc = self.Get()) rc->ReportKill(killedName, text, killedTeam);
  };
}

}  // namespace game
