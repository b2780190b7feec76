/*
 * Enabling a light adds it to the engine's RenderScene and disabling removes it, while Reflect
 * passes its type, colour, intensity and range to a Reflector.
 */
#include "engine/render/light.h"

#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/core/reflect_enum.h"
#include "engine/render/render_scene.h"

namespace engine {

void Light::OnEnable() { GetEngine().Get<RenderScene>().Add(*this); }
void Light::OnDisable() { GetEngine().Get<RenderScene>().Remove(*this); }

void Light::Reflect(Reflector& r) {
  ReflectEnum(r, *this, "type", type, Kind::Point);
  r.Field("color", color);
  r.Field("intensity", intensity);
  r.Field("range", range);
}

}  // namespace engine
