/*
 * Judges hit claims and tallies the verdicts. Check passes each claim to Judge, which returns at
 * the first rule that fails. The rate test, Spend, comes last because it alone changes state, so a
 * claim refused earlier costs the attacker no budget. Budgets are kept per attacker and last as
 * long as the object.
 */
#include "game/combat/hit_checks.h"

#include <algorithm>
#include <cmath>

#include "game/combat/damage_rules.h"
#include "game/settings/properties.h"

namespace game {

std::string_view VerdictName(HitVerdict verdict) {
  switch (verdict) {
    case HitVerdict::Accepted: return "accepted";
    case HitVerdict::ForeignDirect: return "direct damage from another player";
    case HitVerdict::Teammate: return "a teammate's hit";
    case HitVerdict::AttackerDead: return "the attacker has no living soldier";
    case HitVerdict::WrongWeapon: return "not the attacker's weapon";
    case HitVerdict::OutOfRange: return "beyond the weapon's range";
    case HitVerdict::TooFast: return "faster than the weapon fires";
  }
  return "?";
}

HitVerdict HitChecks::Check(double now, const HitClaim& claim, const AttackerView& attacker, const WeaponLimits* weapon,
                            std::string_view gameMode) {
  const HitVerdict verdict = Judge(now, claim, attacker, weapon, gameMode);
  ++counts_[static_cast<std::size_t>(verdict)];
  return verdict;
}

HitVerdict HitChecks::Judge(double now, const HitClaim& claim, const AttackerView& attacker, const WeaponLimits* weapon,
                            std::string_view gameMode) {
  const bool own = claim.attacker == claim.victim;
  // A null weapon leaves one way to pass: the victim's own claim with the fall code.
  if (weapon == nullptr)
    return own && claim.bodyPart == damage::kFallBodyPart ? HitVerdict::Accepted : HitVerdict::ForeignDirect;
  if (!own && gameMode == props::kModeTDM && attacker.team == claim.victimTeam) return HitVerdict::Teammate;
  if (!attacker.hasSoldier || (!attacker.alive && now - attacker.diedAt > kTradeSeconds))
    return HitVerdict::AttackerDead;
  // A switch at 10.0 lets the former weapon pass until 10.5.
  const bool held = claim.weaponIndex == attacker.weapon || (claim.weaponIndex == attacker.previousWeapon &&
                                                             now - attacker.weaponChangedAt <= kWeaponGraceSeconds);
  if (!held) return HitVerdict::WrongWeapon;
  const engine::Vec3 gap = attacker.position - claim.victimPosition;
  const float distance = std::sqrt(gap.x * gap.x + gap.y * gap.y + gap.z * gap.z);
  // Written as a negated <= so that a NaN distance is refused too.
  if (!(distance <= weapon->range)) return HitVerdict::OutOfRange;
  if (!Spend(now, claim.attacker, *weapon)) return HitVerdict::TooFast;
  return HitVerdict::Accepted;
}

bool HitChecks::Spend(double now, std::int32_t attacker, const WeaponLimits& weapon) {
  const double rate = std::max(static_cast<double>(weapon.fireRate), 1e-3);
  // A rate of 0.1 with one pellet gives a cap of max(0.3, 0.5) = 0.5 and a cost of 0.1, so five
  // hits may arrive at once; a rate of 1 with 7 pellets gives 3 and 1/7, so 21 may.
  const double cap = std::max(kBurstShots * rate, kBunchSeconds);
  const double cost = rate / std::max(weapon.pellets, 1);
  auto [it, fresh] = budgets_.try_emplace(attacker, Budget{cap, now});
  Budget& b = it->second;
  // A clock that steps back refills nothing.
  if (!fresh) b.seconds = std::min(cap, b.seconds + std::max(0.0, now - b.at));
  b.at = now;
  if (b.seconds + 1e-6 < cost) return false;  // a float rate read as a double
  b.seconds -= cost;
  return true;
}

}  // namespace game
