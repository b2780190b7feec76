#pragma once
// Where a soldier's damage and death reach the round controller, which the combat code cannot
// name: the victim's hit indicator, its respawn after a death and the killer's feed entry (the
// kill cash goes through the combat links, combat_links.h). One per engine; the round controller
// fills the links when it starts. A link nobody has filled records the call and changes nothing
// else.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/module.h"

namespace engine {
class Engine;
}

namespace game {

class DamageLinks final : public engine::Module {
 public:
  explicit DamageLinks(engine::Engine& /*engine*/) {}

  std::function<void(int direction)> hitDetector;
  // The local soldier died, killed by the player with this actor number.
  std::function<void(std::int32_t killer)> deathRespawn;
  std::function<void(const std::string& killedName, const std::string& text, int killedTeam)> reportKill;

  struct Calls {
    int hitDetectors = 0;
    int lastDirection = 0;
    int respawns = 0;
    std::int32_t lastKiller = 0;
    int killReports = 0;
    std::string lastKilledName, lastKillText;
    int lastKilledTeam = 0;
  };
  const Calls& calls() const { return calls_; }

  void HitDetector(int direction) {
    ++calls_.hitDetectors;
    calls_.lastDirection = direction;
    if (hitDetector) hitDetector(direction);
  }
  void DeathRespawn(std::int32_t killer) {
    ++calls_.respawns;
    calls_.lastKiller = killer;
    if (deathRespawn) deathRespawn(killer);
  }
  void ReportKill(const std::string& killedName, const std::string& text, int killedTeam) {
    ++calls_.killReports;
    calls_.lastKilledName = killedName;
    calls_.lastKillText = text;
    calls_.lastKilledTeam = killedTeam;
    if (reportKill) reportKill(killedName, text, killedTeam);
  }

 private:
  Calls calls_;
};

}  // namespace game
