#pragma once
// Writes what a match analyst needs to the headless driver's trace, as the game reports it
// (game/combat/match_events.h). Players appear as actor numbers with their names as this peer
// knows them:
//   shot      "shooter", "shooterName", "weapon", "pellets"; "remote": true for another player's
//             shot that its copy here plays
//   hit       "shooter", "shooterName", "victim", "victimName", "weapon", "part" (0 head, 1
//             torso, 2 limbs, -35 a fall) and "direction" (1 front, 2 back, 3 left, 4 right)
//   kill      a death: "killer", "killerName", "victim", "victimName", and the "weapon" and "part"
//             of the last hit seen (the killer is the victim for a fall)
//   cash      the local player's cash: "amount" (+ gained, - paid), "reason", "balance"
//   purchase  the local player's purchase: "item", "price", "section"
//   deathcam  after the local soldier's death: the "killer" and whether the camera follows the
//             killer's soldier ("followsKiller")
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/data.h"
#include "game/combat/match_events.h"

namespace engine {
class Engine;
}

namespace skarnhold {

class TraceWriter;

class MatchTrace final : public game::MatchEventSink {
 public:
  MatchTrace(engine::Engine& engine, TraceWriter& trace);
  ~MatchTrace() override;
  MatchTrace(const MatchTrace&) = delete;
  MatchTrace& operator=(const MatchTrace&) = delete;

  void OnShot(const game::ShotEvent& e) override;
  void OnHit(const game::HitEvent& e) override;
  void OnKill(const game::KillEvent& e) override;
  void OnCash(const game::CashEvent& e) override;
  void OnPurchase(const game::PurchaseEvent& e) override;
  void OnDeathCamera(const game::DeathCameraEvent& e) override;

 private:
  void Write(std::string_view type, engine::Data::Table fields);
  std::string NameOf(std::int32_t actor) const;

  engine::Engine& engine_;
  TraceWriter& trace_;
};

}  // namespace skarnhold
