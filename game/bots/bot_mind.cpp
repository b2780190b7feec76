/*
 * Think turns one frame's senses into an intent in a fixed order: settle the target, choose mode,
 * goal and aim from it, then handle ammunition. Target, hunt place and burst clock live in the
 * object between calls, so the caller must pass a `now` that doesn't run backwards. A target stays
 * engaged at its last seen place through the grace time, then its place is hunted.
 */
#include "game/bots/bot_mind.h"

#include <cmath>
#include <glm/geometric.hpp>

#include "engine/math/mathf.h"

namespace game::bots {
namespace {

constexpr float kErrorDriftPerSecond = 1.3f;  // radians: the error wanders around the target

}  // namespace

BotMind::BotMind(const BotSkill& skill, std::uint64_t seed) : skill_(skill), random_(seed) {}

// Restarting firstSeen_ makes the reaction time and the full aim error apply again, also when the
// bot swaps one enemy for another.
void BotMind::Acquire(const Sighting& s, double now) {
  target_ = s.actor;
  firstSeen_ = now;
  errorAngle_ = random_.Range(0.0f, 2 * engine::math::kPi);
  burstStart_ = -1;
}

// At level 3 the cycle is 0.35 + 0.3 s: 0.4 s after the start the trigger is up, at 0.7 s a new
// burst is 0.05 s old.
bool BotMind::BurstOn(double now) {
  if (burstStart_ < 0) burstStart_ = now;
  const double cycle = static_cast<double>(skill_.burstSeconds + skill_.burstPauseSeconds);
  if (cycle <= 0) return true;
  return std::fmod(now - burstStart_, cycle) < static_cast<double>(skill_.burstSeconds);
}

BotIntent BotMind::Think(const BotSenses& s) {
  BotIntent intent;
  const bool armed = !s.weaponInHand || s.knife || s.clip > 0 || s.reserve > 0;

  // --- whom to track: the current target while in view, else the nearest in view ---
  const Sighting* seen = nullptr;
  for (const Sighting& e : s.enemies)
    if (e.actor == target_) seen = &e;
  if (seen == nullptr && !s.enemies.empty()) {
    const bool lost = target_ == 0 || s.now - lastSeen_ > kTargetGraceSeconds;
    // Within the grace time a newcomer must be over 5 units nearer than the target's last place:
    // with that at 20, one at 14 takes over, one at 16 doesn't.
    if (lost || s.enemies.front().distance + 5 < glm::length(lastSeenAt_ - s.eye)) {
      Acquire(s.enemies.front(), s.now);
      seen = &s.enemies.front();
    }
  }
  if (seen != nullptr) {
    lastSeen_ = s.now;
    lastSeenAt_ = seen->aimPoint;
    hunt_ = seen->aimPoint;
    huntUntil_ = s.now + kHuntSeconds;
  } else if (target_ != 0 && s.now - lastSeen_ > kTargetGraceSeconds) {
    target_ = 0;
    burstStart_ = -1;
  }

  if (target_ != 0) {
    // --- engage: aim with the error left after tracking, fire in bursts once reacted ---
    intent.mode = BotIntent::Mode::Engage;
    const double tracking = s.now - firstSeen_;
    errorAngle_ += kErrorDriftPerSecond * s.dt;
    const float error = AimErrorAfter(skill_, static_cast<float>(tracking));
    const ViewAngles exact = AnglesTo(s.eye, lastSeenAt_);
    intent.look =
        ViewAngles{exact.yaw + error * std::cos(errorAngle_), exact.pitch + 0.6f * error * std::sin(errorAngle_)};
    const bool reacted = tracking >= static_cast<double>(skill_.reactionSeconds);
    const bool onTarget = AngleBetween(s.view, exact) <= skill_.fireConeDegrees;
    const bool inReach = !s.knife || glm::length(lastSeenAt_ - s.eye) < 2.5f;
    // BurstOn stands last so that the burst clock starts only once all other conditions allow a
    // shot.
    intent.fire = seen != nullptr && reacted && onTarget && inReach && s.clip > 0 && !s.reloading && BurstOn(s.now);
    if (s.knife) intent.fire = seen != nullptr && inReach && reacted;
    const float distance = glm::length(lastSeenAt_ - s.position);
    if (skill_.retreatHealth > 0 && s.health <= skill_.retreatHealth) {
      intent.mode = BotIntent::Mode::Retreat;
      engine::Vec3 away = s.position - lastSeenAt_;
      away.y = 0;
      // A zero vector can't be normalized; standing on the enemy's spot leaves the goal empty.
      if (glm::length(away) > 1e-3f) intent.goal = s.position + glm::normalize(away) * kRetreatDistance;
    } else if (distance > 20 || s.knife || seen == nullptr) {
      intent.goal = lastSeenAt_;  // close in
    }
  } else if (hunt_ && s.now < huntUntil_) {
    intent.mode = BotIntent::Mode::Hunt;
    intent.goal = hunt_;
  } else if (s.heardShot) {
    intent.mode = BotIntent::Mode::Hunt;
    hunt_ = s.heardShot;
    huntUntil_ = s.now + kHuntSeconds;
    intent.goal = hunt_;
  }

  // --- ammunition: reload an empty clip at once, a half-empty one when nobody is about ---
  const bool empty = !s.knife && s.clip == 0;
  if (s.weaponInHand && !s.reloading && !s.knife && s.reserve > 0 &&
      (empty || (target_ == 0 && s.clipCapacity > 0 && s.clip * 2 < s.clipCapacity)))
    intent.reload = true;
  if (s.weaponInHand && !s.knife && s.clip == 0 && s.reserve == 0 && s.now - lastSwitch_ >= kSwitchIntervalSeconds) {
    intent.switchWeapon = true;
    lastSwitch_ = s.now;
  }
  // Only the mode changes; a hunt goal chosen above stays in the intent.
  if (!armed && target_ == 0) intent.mode = BotIntent::Mode::Resupply;
  return intent;
}

}  // namespace game::bots
