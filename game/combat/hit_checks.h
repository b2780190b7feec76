#pragma once
// The checks a hit claim passes before it costs health (on the master client) or shows its
// effects (on the victim's peer). The attacker's peer alone decides where its shots land, so
// these peers test the claim against what they know of the attacker: its own fall is the only
// direct damage; no teammate in "TDM"; the weapon the attacker's stream shows (or the one before
// it, shortly after a switch); the attacker's living soldier (or one that died a moment ago);
// the distance against the weapon's range; and no more hits than the weapon's rate allows. The
// tolerances leave room for honest play with a fifth of a second of latency, jitter and loss.
// One per engine: the rate is counted per attacker over all its victims.
#include <array>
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
inline constexpr int kHitVerdicts = 7;
std::string_view VerdictName(HitVerdict verdict);

class HitChecks final : public engine::Module {
 public:
  // The connection honest play is allowed: one way between the attacker's peer and the checking
  // one (through the relay), and its jitter.
  static constexpr double kToleratedLatency = 0.2;
  static constexpr double kToleratedJitter = 0.1;
  static constexpr double kWeaponGraceSeconds = 0.5;
  // A soldier's last shots reach the checks after its death was decided: the death travels to
  // its peer, which fires until it hears of it, and the shots travel back.
  static constexpr double kTradeSeconds = 2 * (kToleratedLatency + kToleratedJitter);
  // Hits that arrive bunched: a budget of at least this many shots, or this much firing time.
  static constexpr int kBurstShots = 3;
  static constexpr double kBunchSeconds = 0.5;

  HitChecks() = default;

  // `weapon` is none when the index lies outside the weapon list. `now` in seconds of game time.
  HitVerdict Check(double now, const HitClaim& claim, const AttackerView& attacker, const WeaponLimits* weapon,
                   std::string_view gameMode);
  // How many claims this peer has given each verdict.
  int Count(HitVerdict verdict) const { return counts_[static_cast<std::size_t>(verdict)]; }

 private:
  struct Budget {
    double seconds = 0;  // firing time the attacker may still spend
    double at = 0;
  };
  HitVerdict Judge(double now, const HitClaim& claim, const AttackerView& attacker, const WeaponLimits* weapon,
                   std::string_view gameMode);
  bool Spend(double now, std::int32_t attacker, const WeaponLimits& weapon);
  std::unordered_map<std::int32_t, Budget> budgets_;
  std::array<int, kHitVerdicts> counts_{};
};

}  // namespace game
