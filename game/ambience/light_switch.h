#pragma once
// Switches the lights and the glowing surfaces under one object on and off together: lights
// are enabled or not, and each glowing surface (a mesh renderer) wears its own material's colour
// when on and a dim copy of it when off.
#include <vector>

#include "engine/core/handle.h"
#include "engine/math/types.h"

namespace engine {
class GameObject;
class Light;
class MeshRenderer;
}  // namespace engine

namespace game {

class LightSwitch {
 public:
  // How much of its colour a glowing surface keeps when off.
  static constexpr float kOffGlow = 0.15f;

  // Takes the lights and mesh renderers of `root` and its children (inactive ones too).
  void Collect(engine::GameObject& root);
  void Set(bool on);
  bool On() const { return on_; }
  std::size_t LightCount() const { return lights_.size(); }

 private:
  struct Glow {
    engine::Ref<engine::MeshRenderer> renderer;
    engine::Color onColor;
  };
  std::vector<engine::Ref<engine::Light>> lights_;
  std::vector<Glow> glows_;
  bool on_ = true;
};

}  // namespace game
