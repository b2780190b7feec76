// The round controller's part in the soldiers' damage and death: the links through which the
// combat code reaches it (the hit indicator, the respawn after the local soldier's death, the
// killer's feed entry).
#include "engine/core/engine.h"
#include "game/combat/damage_links.h"
#include "game/match/room_controller.h"

namespace game {

void RoomController::LinkDamage() {
  DamageLinks& links = GetEngine().Get<DamageLinks>();
  const engine::Ref<RoomController> self(this);
  links.hitDetector = [self](int direction) {
    if (RoomController* rc = self.Get()) rc->DoHitDetector(direction);
  };
  links.deathRespawn = [self](std::int32_t killer) {
    if (RoomController* rc = self.Get()) rc->PrepareRespawn(-killer, false);
  };
  links.reportKill = [self](const std::string& killedName, const std::string& text, int killedTeam) {
    if (RoomController* rc = self.Get()) rc->ReportKill(killedName, text, killedTeam);
  };
}

}  // namespace game
