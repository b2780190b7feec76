#pragma once
// The soldier's damage request door and death flag, as the movement controller, the look and the
// HUD see them: falling damage is requested here, and `playerKilled` is the flag they obey. The
// combat code's damage component (game/combat/damage_network.h) on the same soldier takes the
// requests over the network and sets the flag; without it a request is only recorded.
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

namespace game {

// Attacker's global weapon index (or, for a fall, the negated damage), body part, hit direction.
using DamageRecord = std::array<std::int32_t, 3>;

class SoldierDamage : public engine::Behaviour<SoldierDamage> {
 public:
  static constexpr std::string_view kTypeName = "SoldierDamage";
  std::string_view TypeName() const override { return kTypeName; }

  bool playerKilled = false;
  // Filled by the damage component of the soldier.
  std::function<void(const DamageRecord&)> request;

  void ApplyDamage(const DamageRecord& record) {
    requests_.push_back(record);
    if (request) request(record);
  }
  // Every request made of this soldier, oldest first.
  const std::vector<DamageRecord>& Requests() const { return requests_; }

 private:
  std::vector<DamageRecord> requests_;
};

}  // namespace game
