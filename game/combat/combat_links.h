#pragma once
// Where the weapons meet parts of the game that come with other work: the room's cash (the
// refill price is charged through it), the crosshair that opens on each shot, and whether the
// local soldier stands in an ammo spot. One per engine. A link that nobody has filled records
// the call and changes nothing else: cash reads 0, so no refill is ever paid.
#include <functional>

#include "engine/core/module.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace game {

class CombatLinks final : public engine::Module {
 public:
  static constexpr int kRefillPrice = 100;

  explicit CombatLinks(engine::Engine& engine) : engine_(engine) {}

  // --- filled by the cash and HUD owners ---
  std::function<int()> cash;
  std::function<void()> chargeRefill;  // deducts kRefillPrice and plays the purchase sound
  std::function<void()> shotFired;  // a first-person shot opens the crosshair
  std::function<void(bool)> ammoSpotChanged;

  // --- used by the weapons and the ammo spots ---
  int Cash() const { return cash ? cash() : 0; }
  void ChargeRefill();
  void ShotFired();
  void SetInAmmoSpot(bool inside);
  // The local soldier's root object (tagged "Player"); none while dead or spectating.
  engine::GameObject* LocalSoldier() const;

  // --- what happened, for the HUD and for checks ---
  bool inAmmoSpot() const { return inAmmoSpot_; }
  int refillsCharged() const { return refillsCharged_; }
  int shotsFired() const { return shotsFired_; }

 private:
  engine::Engine& engine_;
  bool inAmmoSpot_ = false;
  int refillsCharged_ = 0;
  int shotsFired_ = 0;
};

}  // namespace game
