/*
 * Collect gathers the lights and renderers under an object and records each surface's colour as
 * its full one; Set then switches them all, and does nothing to objects added later.
 */
#include "game/ambience/light_switch.h"

#include "engine/core/game_object.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"

namespace game {

void LightSwitch::Collect(engine::GameObject& root) {
  lights_.clear();
  glows_.clear();
  for (engine::Light* light : root.GetComponentsInChildren<engine::Light>(true)) lights_.emplace_back(light);
  for (engine::MeshRenderer* r : root.GetComponentsInChildren<engine::MeshRenderer>(true))
    glows_.push_back({r, r->DrawnMaterial() != nullptr ? r->DrawnMaterial()->GetColor() : engine::Color::White()});
  on_ = true;
}

void LightSwitch::Set(bool on) {
  on_ = on;
  for (const auto& ref : lights_)
    if (engine::Light* light = ref.Get()) light->SetEnabled(on);
  for (const Glow& g : glows_) {
    engine::MeshRenderer* r = g.renderer.Get();
    if (r == nullptr) continue;
    // Scaling starts from the recorded colour, not the present one, so repeated switching does not
    // darken it: 0.8 goes to 0.12 and back to 0.8.
    const float k = on ? 1 : kOffGlow;
    r->GetMaterial().SetColor({g.onColor.r * k, g.onColor.g * k, g.onColor.b * k, g.onColor.a});
  }
}

}  // namespace game
