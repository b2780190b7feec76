#pragma once
// The rendering scene model of one engine instance: the meshes and materials, and the cameras,
// mesh renderers, lights, particle bursts and scene lighting that are switched on. It draws
// nothing itself; a renderer (the desktop or browser front-end) asks it for each frame's draw
// work with BuildRenderList, and a headless peer never does, so it costs nothing there beyond
// the components' bookkeeping. Reached through engine.Get<RenderScene>(); textures live in the
// TextureLibrary module.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/module.h"
#include "engine/render/material_library.h"
#include "engine/render/mesh_library.h"

namespace engine {

class Camera;
class ComponentTypes;
class Engine;
class Light;
class MeshRenderer;
class ParticleBurst;
class SceneLighting;
class TextureLibrary;
struct RenderList;
struct RenderView;

// Registers Camera, MeshRenderer, Light, ParticleBurst and SceneLighting by name, for templates.
void RegisterRenderTypes(ComponentTypes& types);

// The built-in texture particle bursts use when they name none: a white dot that fades out.
inline constexpr std::string_view kParticleTexture = "builtin/particle";

class RenderScene final : public Module {
 public:
  static constexpr ModuleStage kStage = ModuleStage::Render;
  explicit RenderScene(Engine& engine);
  ~RenderScene() override;
  RenderScene(const RenderScene&) = delete;
  RenderScene& operator=(const RenderScene&) = delete;

  MeshLibrary& Meshes() { return meshes_; }
  const MeshLibrary& Meshes() const { return meshes_; }
  MaterialLibrary& Materials() { return materials_; }
  TextureLibrary& Textures() { return textures_; }

  // Fills `out` with the frame's draw work as the scene is now (see render_list.h), reusing its
  // storage. Call it once the frame has run (after Engine::Step).
  void BuildRenderList(RenderList& out);

  // See camera.h for the rule; nullptr when there is none.
  Camera* MainCamera() const;
  // Enabled cameras on active objects, in the order they were switched on.
  const std::vector<Camera*>& Cameras() const { return cameras_; }
  std::size_t RendererCount() const { return renderers_.size(); }
  std::size_t LightCount() const { return lights_.size(); }
  std::size_t BurstCount() const { return bursts_.size(); }
  // The scene lighting in force, nullptr for the defaults.
  const SceneLighting* Lighting() const { return lighting_.empty() ? nullptr : lighting_.front(); }

  // Components add and remove themselves as they are switched on and off.
  void Add(Camera& c) { cameras_.push_back(&c); }
  void Remove(Camera& c);
  void Add(MeshRenderer& r) { renderers_.push_back(&r); }
  void Remove(MeshRenderer& r);
  void Add(Light& l) { lights_.push_back(&l); }
  void Remove(Light& l);
  void Add(ParticleBurst& b) { bursts_.push_back(&b); }
  void Remove(ParticleBurst& b);
  void Add(SceneLighting& s) { lighting_.push_back(&s); }
  void Remove(SceneLighting& s);

 private:
  struct Scratch;
  void BuildView(const Camera& camera, RenderList& out, RenderView& view);

  Engine& engine_;
  TextureLibrary& textures_;
  MeshLibrary meshes_;
  MaterialLibrary materials_;
  std::vector<Camera*> cameras_;
  std::vector<MeshRenderer*> renderers_;
  std::vector<Light*> lights_;
  std::vector<ParticleBurst*> bursts_;
  std::vector<SceneLighting*> lighting_;
  std::unique_ptr<Scratch> scratch_;  // per-frame buffers, kept to avoid allocating every frame
};

}  // namespace engine
