/*
 * Asks a day and night cycle each frame whether lamps shine, searching for one at most once a
 * second while the reference is empty.
 */
#include "game/ambience/dusk_lamp.h"

#include "engine/core/engine.h"
#include "game/ambience/day_night_cycle.h"

namespace game {
namespace {

constexpr float kSearchInterval = 1;  // seconds between looks for a cycle while there is none

}  // namespace

void DuskLamp::Start() { switch_.Collect(Object()); }

void DuskLamp::Update() {
  engine::Engine& e = GetEngine();
  if (!cycle && e.GetTime().time >= nextSearch_) {
    nextSearch_ = e.GetTime().time + kSearchInterval;
    const auto cycles = e.FindObjectsOfType<DayNightCycle>();
    if (!cycles.empty()) cycle = cycles.front();
  }
  const DayNightCycle* c = cycle.Get();
  const bool on = c == nullptr || c->LampsOn();
  // Set writes to the collected lights and materials, so it runs only on a change.
  if (on != switch_.On()) switch_.Set(on);
}

}  // namespace game
