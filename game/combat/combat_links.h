#pragma once
// Where the weapons and the kill flow meet parts of the game that come with other work: the
// room's cash (the refill price is charged through it, kills pay into it), the crosshair that
// opens on each shot, and whether the local soldier stands in an ammo spot. One per engine. A
// link that nobody has filled records the call and changes nothing else: cash reads 0, so no
// refill is ever paid.
#include <functional>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/module.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace game {

class CombatLinks final : public engine::Module {
 public:
  static constexpr int kRefillPrice = 100;
  // The body part a kill with no recorded hit pays as.
  static constexpr int kUnrecordedHitPaysAs = 1;

  explicit CombatLinks(engine::Engine& engine) : engine_(engine) {}

  // --- filled by the cash and HUD owners ---
  std::function<int()> cash;
  std::function<void()> chargeRefill;  // deducts kRefillPrice and plays the purchase sound
  std::function<void()> shotFired;  // a first-person shot opens the crosshair
  std::function<void(bool)> ammoSpotChanged;
  std::function<void(int bodyPart)> addKillCash;  // the cash economy's own rule (-1: round win)
  std::function<void()> addCashDelayed;  // the round-win payment, paid a moment later
  // The round controller's list of other players' soldiers (the death camera's killer lookup).
  std::function<void(engine::GameObject&)> otherSoldierStarted;

  // --- used by the weapons and the ammo spots ---
  int Cash() const { return cash ? cash() : 0; }
  void ChargeRefill();
  void ShotFired();
  void SetInAmmoSpot(bool inside);
  // On the killer's peer: pays for a kill whose victim's last hit struck `bodyPart` (0 head, 1
  // torso, 2 limbs; below -1, a death nobody caused, pays nothing). A kill with no recorded hit
  // (-1) pays as a body hit, never as a round win.
  void AddKillCash(int bodyPart);
  // On the winner's peer: the round-win payment, paid 0.35 s later.
  void AddCashDelayed();
  // A copy of another player's soldier has set itself up.
  void OtherSoldierStarted(engine::GameObject& soldier) {
    if (otherSoldierStarted) otherSoldierStarted(soldier);
  }
  // The local soldier's root object (tagged "Player"); none while dead or spectating.
  engine::GameObject* LocalSoldier() const;

  // --- what happened, for the HUD and for checks ---
  bool inAmmoSpot() const { return inAmmoSpot_; }
  int refillsCharged() const { return refillsCharged_; }
  int shotsFired() const { return shotsFired_; }
  // The body parts of the kills paid for, oldest first (as handed to the cash economy).
  const std::vector<int>& killsPaid() const { return killsPaid_; }
  int delayedPaymentsStarted() const { return delayedPaymentsStarted_; }

 private:
  engine::Engine& engine_;
  mutable engine::ObjectRef localSoldier_;
  bool inAmmoSpot_ = false;
  int refillsCharged_ = 0;
  int shotsFired_ = 0;
  std::vector<int> killsPaid_;
  int delayedPaymentsStarted_ = 0;
};

}  // namespace game
