#pragma once
// A bot's decisions, free of objects: from what it senses this frame (soldiers in view, shots
// heard, its own health and ammunition) to what it wants (where to go, where to look, whether
// to fire, reload or change weapons). It reacts to a new enemy only after its reaction time,
// aims with an error that shrinks while it keeps tracking the same enemy, fires in bursts,
// backs off when hurt, hunts where it last saw or heard an enemy, and otherwise roams.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/random.h"
#include "engine/math/types.h"
#include "game/bots/bot_skill.h"
#include "game/bots/view_angles.h"

namespace game::bots {

struct Sighting {
  std::int32_t actor = 0;
  engine::Vec3 aimPoint{0, 0, 0};  // the body's centre
  float distance = 0;
};

struct BotSenses {
  double now = 0;
  float dt = 0;
  engine::Vec3 position{0, 0, 0};  // feet
  engine::Vec3 eye{0, 0, 0};
  ViewAngles view;  // where the weapon points
  int health = 100;
  int clip = 0, reserve = 0, clipCapacity = 0;
  bool reloading = false;
  bool knife = false;
  bool weaponInHand = true;  // false before the soldier's weapons are set up
  std::vector<Sighting> enemies;  // in view with a clear line now, nearest first
  std::optional<engine::Vec3> heardShot;  // the nearest shot heard this frame
};

struct BotIntent {
  enum class Mode { Roam, Hunt, Engage, Retreat, Resupply };
  Mode mode = Mode::Roam;
  std::optional<engine::Vec3> goal;  // none: keep roaming
  std::optional<ViewAngles> look;  // none: look along the way
  bool fire = false;
  bool reload = false;
  bool switchWeapon = false;
};

class BotMind {
 public:
  static constexpr float kTargetGraceSeconds = 0.6f;  // a target out of sight this long is lost
  static constexpr float kHuntSeconds = 8;  // how long a lost target's last place is searched
  static constexpr float kRetreatDistance = 10;
  static constexpr float kSwitchIntervalSeconds = 1.5f;

  BotMind(const BotSkill& skill, std::uint64_t seed);

  BotIntent Think(const BotSenses& senses);

  const BotSkill& Skill() const { return skill_; }
  // The enemy being tracked; 0 for none.
  std::int32_t Target() const { return target_; }

 private:
  void Acquire(const Sighting& s, double now);
  bool BurstOn(double now);

  BotSkill skill_;
  engine::Random random_;
  std::int32_t target_ = 0;
  double firstSeen_ = 0;  // of the current target
  double lastSeen_ = -1e9;
  engine::Vec3 lastSeenAt_{0, 0, 0};
  float errorAngle_ = 0;  // the direction of the aim error, radians
  double burstStart_ = -1;
  std::optional<engine::Vec3> hunt_;
  double huntUntil_ = -1;
  double lastSwitch_ = -1e9;
};

}  // namespace game::bots
