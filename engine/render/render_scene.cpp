/*
 * Keeps the lists of switched-on components that the render list is built from, and sees to it
 * that the particle texture exists. The lists hold pointers without owning them, so a component
 * has to be removed before it is destroyed. They stay in switch-on order, and MainCamera and
 * Lighting pick the first entry that fits.
 */
#include "engine/render/render_scene.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/object_template.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_burst.h"
#include "engine/render/render_scene_scratch.h"
#include "engine/render/scene_lighting.h"
#include "engine/render/texture_library.h"

namespace engine {
namespace {

// An item that is not listed changes nothing. The others close up in order; filling the gap with
// the last entry could change the main camera.
template <class T>
void Erase(std::vector<T*>& list, T& item) {
  const auto it = std::find(list.begin(), list.end(), &item);
  if (it != list.end()) list.erase(it);
}

// White, fully opaque in the middle and fading to nothing at the rim.
Texture MakeParticleTexture() {
  constexpr int kSide = 32;
  Texture t(std::string(kParticleTexture), kSide, kSide);
  t.wrap = TextureWrap::Clamp;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      // Maps pixel centres to -1..1: x = 0 gives about -0.97 and x = 31 about 0.97.
      const float dx = (x + 0.5f) / kSide * 2 - 1, dy = (y + 0.5f) / kSide * 2 - 1;
      const float fade = std::clamp(1 - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
      // A smoothstep flattens the falloff at both ends: a fade of 0.25 gives an alpha of about
      // 0.16, and 0.5 gives 0.5.
      t.SetPixel(x, y, {1, 1, 1, fade * fade * (3 - 2 * fade)});
    }
  return t;
}

}  // namespace

void RegisterRenderTypes(ComponentTypes& types) {
  types.Register<Camera>();
  types.Register<MeshRenderer>();
  types.Register<Light>();
  types.Register<ParticleBurst>();
  types.Register<SceneLighting>();
}

RenderScene::RenderScene(Engine& engine)
    : engine_(engine), textures_(engine.Get<TextureLibrary>()), scratch_(std::make_unique<Scratch>()) {
  // A texture already stored under this name is kept.
  if (textures_.Find(kParticleTexture) == TextureId::None) textures_.Add(MakeParticleTexture());
}

// Defined here because the header only declares Scratch, and deleting scratch_ needs the full
// type.
RenderScene::~RenderScene() = default;

Camera* RenderScene::MainCamera() const {
  for (Camera* c : cameras_)
    if (c->Object().CompareTag(kMainCameraTag)) return c;
  return nullptr;
}

void RenderScene::Remove(Camera& c) { Erase(cameras_, c); }
void RenderScene::Remove(MeshRenderer& r) { Erase(renderers_, r); }
void RenderScene::Remove(Light& l) { Erase(lights_, l); }
void RenderScene::Remove(ParticleBurst& b) { Erase(bursts_, b); }
void RenderScene::Remove(SceneLighting& s) { Erase(lighting_, s); }

}  // namespace engine
