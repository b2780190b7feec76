/*
 * Adds up scaled game time frame by frame, turns it into an hour and a sky state, and writes that
 * state to its own transform, the light and scene lighting beside it, and the moon light if one is
 * set. Start has to read the day look from those components before the first write to them, since
 * afterwards they hold computed values; started_ keeps Apply from writing until then.
 */
#include "game/ambience/day_night_cycle.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/math/mathf.h"
#include "engine/render/light.h"
#include "engine/render/scene_lighting.h"

namespace game {

void DayNightCycle::Start() {
  if (const auto* sun = GetComponent<engine::Light>()) {
    day_.sun = sun->color;
    day_.sunIntensity = sun->intensity;
  }
  if (const auto* lighting = GetComponent<engine::SceneLighting>()) {
    day_.ambient = lighting->ambientColor;
    day_.sky = lighting->skyColor;
    day_.fog = lighting->fog.color;
  }
  started_ = true;
  Apply();
}

void DayNightCycle::SetHour(float hour) {
  // A day length of 0 makes HourOfDay only wrap the hour: 25 becomes 1 and -1 becomes 23.
  startHour = HourOfDay(0, hour, 0);
  elapsed_ = 0;
  Apply();
}

void DayNightCycle::Update() {
  const float rate = std::isfinite(timeScale) ? timeScale : 0;
  // A negative rate runs the day backwards; HourOfDay wraps hours below zero.
  elapsed_ += double(GetEngine().GetTime().deltaTime) * rate;
  Apply();
}

void DayNightCycle::Awake() { Apply(); }

void DayNightCycle::Apply() {
  // With a 1200 second day begun at 10, 300 elapsed seconds are 6 hours, so the hour is 16.
  state_ = EvaluateSky(HourOfDay(elapsed_, startHour, dayLength), path, day_, night);
  if (!started_) return;  // the day look is not known before the start: only the state is
  GetTransform().SetRotation(engine::math::LookRotation(state_.sunDirection));
  // A light below the horizon is switched off, so renderers need not weigh it.
  if (auto* sun = GetComponent<engine::Light>()) {
    sun->color = state_.sunColor;
    sun->intensity = state_.sunIntensity;
    sun->SetEnabled(state_.sunIntensity > 0);
  }
  if (engine::Light* m = moon.Get()) {
    m->GetTransform().SetRotation(engine::math::LookRotation(state_.moonDirection));
    m->color = state_.moonColor;
    m->intensity = state_.moonIntensity;
    m->SetEnabled(state_.moonIntensity > 0);
  }
  if (auto* lighting = GetComponent<engine::SceneLighting>()) {
    lighting->ambientColor = state_.ambient;
    lighting->skyColor = state_.sky;
    lighting->fog.color = state_.fog;
  }
}

void DayNightCycle::Reflect(engine::Reflector& r) {
  r.Field("dayLength", dayLength);
  r.Field("startHour", startHour);
  r.Field("timeScale", timeScale);
  r.Field("azimuth", path.azimuth);
  r.Field("maxElevation", path.maxElevation);
  r.Field("moonColor", night.moon);
  r.Field("moonIntensity", night.moonIntensity);
  r.Field("nightAmbient", night.ambient);
  r.Field("nightSky", night.sky);
  r.Field("nightFog", night.fog);
  r.Field("moon", moon);
  r.Field("lampElevation", lampElevation);
}

}  // namespace game
