#pragma once
// A light: directional (like the sun, along its object's forward axis, everywhere alike) or a
// point light at its object's position that reaches `range` units. Lights while enabled on an
// active object.
#include "engine/core/component.h"
#include "engine/math/types.h"
#include "engine/render/render_list.h"

namespace engine {

class Light final : public Behaviour<Light> {
 public:
  using Kind = RenderLight::Kind;
  Kind type = Kind::Directional;
  Color color{1, 1, 1, 1};
  float intensity = 1;
  float range = 10;

  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;
  static constexpr std::string_view kTypeName = "Light";
  std::string_view TypeName() const override { return kTypeName; }
};

}  // namespace engine
