#pragma once
// Turns the sun (the directional light on its object) and the moon over a day, and makes the
// sun's and moon's light, the scene's ambient light, sky and fog follow the sun's height (the
// scene lighting on its object). Its day look is what the object shows when it starts (the
// map's own look), its night look its fields. Lamps (DuskLamp) ask it whether they should shine.
#include <string_view>

#include "engine/core/component.h"
#include "game/ambience/sky_model.h"

namespace engine {
class Light;
class SceneLighting;
}  // namespace engine

namespace game {

class DayNightCycle : public engine::Behaviour<DayNightCycle> {
 public:
  static constexpr std::string_view kTypeName = "DayNightCycle";
  std::string_view TypeName() const override { return kTypeName; }

  float dayLength = 1200;  // game seconds for a whole day; not positive: time stands still
  float startHour = 10;
  float timeScale = 1;
  SunPath path;
  NightLook night;
  engine::Ref<engine::Light> moon;  // optional
  // Lamps shine while the sun stands lower than this (degrees), so they light up before sunset
  // and go out after sunrise.
  float lampElevation = 4;

  float Hour() const { return state_.hour; }
  const SkyState& State() const { return state_; }
  bool LampsOn() const { return state_.sunElevation < lampElevation; }
  // Jumps to an hour of the day (0 up to 24); the day goes on from there.
  void SetHour(float hour);

  void Awake() override;
  void Start() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  void Apply();

  DayLook day_;
  double elapsed_ = 0;  // game seconds since the start hour, scaled
  SkyState state_;
  bool started_ = false;
};

}  // namespace game
