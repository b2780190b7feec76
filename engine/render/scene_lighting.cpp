/*
 * Hands the component to the engine's RenderScene while it is enabled, takes it out again when it
 * is disabled, and lists its settings for reflection.
 */
#include "engine/render/scene_lighting.h"

#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/core/reflect_enum.h"
#include "engine/render/render_scene.h"

namespace engine {

void SceneLighting::OnEnable() { GetEngine().Get<RenderScene>().Add(*this); }
void SceneLighting::OnDisable() { GetEngine().Get<RenderScene>().Remove(*this); }

void SceneLighting::Reflect(Reflector& r) {
  r.Field("ambientColor", ambientColor);
  r.Field("ambientIntensity", ambientIntensity);
  r.Field("skyColor", skyColor);
  // The members of fog appear as flat fields of the component, its switch under the plain name
  // "fog".
  r.Field("fog", fog.enabled);
  ReflectEnum(r, *this, "fogMode", fog.mode, FogMode::ExponentialSquared);
  r.Field("fogColor", fog.color);
  r.Field("fogStart", fog.start);
  r.Field("fogEnd", fog.end);
  r.Field("fogDensity", fog.density);
}

}  // namespace engine
