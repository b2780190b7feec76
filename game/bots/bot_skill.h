#pragma once
// How well a bot plays, from level 1 (a new player beats it) to 5 (holds its own): how long it
// takes to react to a soldier it sees, how far off its aim starts and how fast that error
// shrinks while it keeps tracking, how fast it can turn, how long it holds the trigger and
// pauses between bursts, and how hurt it must be before it backs away.
namespace game::bots {

struct BotSkill {
  static constexpr int kLowest = 1;
  static constexpr int kHighest = 5;

  int level = 3;
  float reactionSeconds = 0.45f;  // from first sight to the first shot
  float aimErrorDegrees = 9;  // the error when a target is first seen
  float aimSettleSeconds = 1.2f;  // the error halves in this much tracking time
  float turnDegreesPerSecond = 240;
  float burstSeconds = 0.35f;  // the trigger is held this long...
  float burstPauseSeconds = 0.3f;  // ...then released this long
  float fireConeDegrees = 6;  // fires only when its aim is within this of the target
  int retreatHealth = 30;  // backs off to cover at or below this health (0: never)
};

// The skill of a level; a level outside kLowest..kHighest is brought to the nearest one.
BotSkill SkillLevel(int level);

// The aim error left after `trackingSeconds` of keeping one target in view.
float AimErrorAfter(const BotSkill& skill, float trackingSeconds);

}  // namespace game::bots
