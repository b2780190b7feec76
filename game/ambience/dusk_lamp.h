#pragma once
// A lamp of a map: its lights and glowing surfaces (on its object and children) shine while the
// scene's day and night cycle says it is dark, and stay on in a scene without one.
#include <string_view>

#include "engine/core/component.h"
#include "game/ambience/light_switch.h"

namespace game {

class DayNightCycle;

class DuskLamp : public engine::Behaviour<DuskLamp> {
 public:
  static constexpr std::string_view kTypeName = "DuskLamp";
  std::string_view TypeName() const override { return kTypeName; }

  engine::Ref<DayNightCycle> cycle;  // found in the scene when not set

  bool On() const { return switch_.On(); }

  void Start() override;
  void Update() override;

 private:
  LightSwitch switch_;
  double nextSearch_ = 0;  // when to look for a cycle again, game time
};

}  // namespace game
