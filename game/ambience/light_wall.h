#pragma once
// A light wall: a group of lights and glowing surfaces (its object's children) switched on and
// off together, every `interval` seconds when that is positive, and each time the local soldier
// walks into the trigger volume on its object (a trigger collider), when `toggleOnEnter` is set.
#include <string_view>

#include "engine/core/component.h"
#include "game/ambience/light_switch.h"

namespace game {

class LightWall : public engine::Behaviour<LightWall> {
 public:
  static constexpr std::string_view kTypeName = "LightWall";
  std::string_view TypeName() const override { return kTypeName; }

  bool startOn = true;
  float interval = 0;  // seconds between switches by timer; not positive: no timer
  bool toggleOnEnter = true;

  bool On() const { return switch_.On(); }
  void Toggle();

  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void Reflect(engine::Reflector& r) override;

 private:
  LightSwitch switch_;
  float sinceSwitch_ = 0;
};

}  // namespace game
