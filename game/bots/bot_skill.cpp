/*
 * Maps a level to its tuning values and computes how the aim error decays while a target is
 * tracked.
 */
#include "game/bots/bot_skill.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace game::bots {

BotSkill SkillLevel(int level) {
  const int l = std::clamp(level, BotSkill::kLowest, BotSkill::kHighest);
  // The clamp above keeps l - 1 within the five entries.
  const auto pick = [l](const std::array<float, 5>& byLevel) { return byLevel[static_cast<std::size_t>(l - 1)]; };
  BotSkill s;
  s.level = l;
  s.reactionSeconds = pick({1.1f, 0.75f, 0.45f, 0.3f, 0.18f});
  s.aimErrorDegrees = pick({22, 14, 9, 6, 3.5f});
  s.aimSettleSeconds = pick({3.0f, 1.8f, 1.2f, 0.7f, 0.4f});
  s.turnDegreesPerSecond = pick({90, 150, 240, 360, 540});
  s.burstSeconds = pick({0.2f, 0.3f, 0.35f, 0.45f, 0.5f});
  s.burstPauseSeconds = pick({0.9f, 0.6f, 0.3f, 0.2f, 0.12f});
  s.fireConeDegrees = pick({12, 9, 6, 4, 3});
  s.retreatHealth = static_cast<int>(pick({0, 15, 30, 35, 40}));
  return s;
}

// At level 3, 9 degrees become 4.5 after 1.2 s and 2.25 after 2.4 s. Zero, negative or NaN times
// give the full starting error.
float AimErrorAfter(const BotSkill& skill, float trackingSeconds) {
  if (!(trackingSeconds > 0)) return skill.aimErrorDegrees;
  const float settle = std::max(skill.aimSettleSeconds, 0.01f);
  return skill.aimErrorDegrees * std::exp2(-trackingSeconds / settle);
}

}  // namespace game::bots
