#pragma once
// The soldier's damage request: where the movement controller hands falling damage (and, later,
// where hits arrive). The damage and death rules come with the soldier's replication; until then
// a request is recorded here and changes nothing else, so callers can be built and checked
// against it. `playerKilled` is the soldier's death flag the controller and the look obey.
#include <array>
#include <cstdint>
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

  void ApplyDamage(const DamageRecord& record) { requests_.push_back(record); }
  // Every request made of this soldier, oldest first.
  const std::vector<DamageRecord>& Requests() const { return requests_; }

 private:
  std::vector<DamageRecord> requests_;
};

}  // namespace game
