#pragma once
// A scene's ambient light, sky colour and fog: put one on an object of the scene (the map
// builder does). The first one switched on that is still enabled on an active object counts;
// with none, the defaults of a RenderList apply. Being part of the scene, the settings go with
// it when another scene loads.
#include "engine/core/component.h"
#include "engine/math/types.h"
#include "engine/render/render_list.h"

namespace engine {

class SceneLighting final : public Behaviour<SceneLighting> {
 public:
  Color ambientColor{0.2f, 0.2f, 0.2f, 1};
  float ambientIntensity = 1;
  Color skyColor{0.3f, 0.45f, 0.65f, 1};
  FogSettings fog;

  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;
  static constexpr std::string_view kTypeName = "SceneLighting";
  std::string_view TypeName() const override { return kTypeName; }
};

}  // namespace engine
