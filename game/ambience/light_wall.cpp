/*
 * Drives a light switch from a timer and a trigger. Both go through Toggle, which restarts the
 * count, so a soldier walking in puts the next timed switch a full interval away.
 */
#include "game/ambience/light_wall.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/physics/collider.h"
#include "game/player/soldier_ownership.h"

namespace game {
void LightWall::Start() {
  switch_.Collect(Object());
  // Comes after Collect, which fills the lists Set works on and resets the state to on.
  switch_.Set(startOn);
}

void LightWall::Toggle() {
  switch_.Set(!switch_.On());
  sinceSwitch_ = 0;
}

void LightWall::Update() {
  if (!(std::isfinite(interval) && interval > 0)) return;
  sinceSwitch_ += GetEngine().GetTime().deltaTime;
  if (sinceSwitch_ >= interval) {
    // Taken before Toggle zeroes the count: 2.5 seconds at an interval of 2 leaves 0.5.
    const float over = sinceSwitch_ - interval;
    Toggle();
    sinceSwitch_ = std::fmod(over, interval);  // keeps the beat after a long frame
  }
}

void LightWall::OnTriggerEnter(engine::Collider& other) {
  if (toggleOnEnter && other.Object().CompareTag(kLocalSoldierTag)) Toggle();
}

void LightWall::Reflect(engine::Reflector& r) {
  r.Field("startOn", startOn);
  r.Field("interval", interval);
  r.Field("toggleOnEnter", toggleOnEnter);
}

}  // namespace game
