#pragma once
// The checks a hit claim passes before it costs health (on the master client) or shows its
// effects (on the victim's peer). The attacker's peer alone decides where its shots land, so
// these peers test the claim against what they know of the attacker: its own fall is the only
// direct damage; no teammate in "TDM"; the weapon the attacker's stream shows (or the one before
// it, shortly after a switch); the attacker's living soldier (or one that died a moment ago);
// the distance against the weapon's range; and no more hits than the weapon's rate allows. The
// tolerances leave room for honest play with a fifth of a second of latency and some loss.
// One per engine: the rate is counted per attacker over all its victims.
#include <cstdint>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "engine/core/module.h"
#include "engine/math/types.h"

namespace game {

// What the checking peer knows of the attacker's soldier.
struct AttackerView {
  bool hasSoldier = false;
  bool alive = false;
  double diedAt = 0;
  int weapon = -1;  // global index its stream shows
  int previousWeapon = -1;
  double weaponChangedAt = -std::numeric_limits<double>::infinity();
  engine::Vec3 position{0, 0, 0};
  int team = 0;
};

struct HitClaim {
  std::int32_t attacker = 0;
  std::int32_t victim = 0;
  std::int32_t weaponIndex = 0;
  std::int32_t bodyPart = 0;
  int victimTeam = 0;
  engine::Vec3 victimPosition{0, 0, 0};
};

// The weapon at the claim's index, as the checking peer's copy of the victim has it.
struct WeaponLimits {
  float fireRate = 0.1f;  // seconds between shots
  int pellets = 1;  // hits one shot may make
  float range = 500;  // units from attacker to victim
};

enum class HitVerdict { Accepted, ForeignDirect, Teammate, AttackerDead, WrongWeapon, OutOfRange, TooFast };
std::string_view VerdictName(HitVerdict verdict);

class HitChecks final : public engine::Module {
 public:
  static constexpr double kWeaponGraceSeconds = 0.5;
  static constexpr double kTradeSeconds = 0.3;
  // Hits that arrive bunched: a budget of at least this many shots, or this much firing time.
  static constexpr int kBurstShots = 3;
  static constexpr double kBunchSeconds = 0.5;

  HitChecks() = default;

  // `weapon` is none when the index lies outside the weapon list. `now` in seconds of game time.
  HitVerdict Check(double now, const HitClaim& claim, const AttackerView& attacker, const WeaponLimits* weapon,
                   std::string_view gameMode);

 private:
  struct Budget {
    double seconds = 0;  // firing time the attacker may still spend
    double at = 0;
  };
  bool Spend(double now, std::int32_t attacker, const WeaponLimits& weapon);
  std::unordered_map<std::int32_t, Budget> budgets_;
};

}  // namespace game
