/*
 * Keeps a renderer's mesh and material twice, as names and as what those names lead to. Reflect
 * changes the names and drops results that no longer match, Awake looks up whatever is still
 * absent, and OnEnable puts the renderer on the RenderScene's list until OnDisable takes it off.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/render/material.h"
#include "engine/render/render_scene.h"

namespace engine {

// A copy wears the same shared material but gets its own duplicate of own_, so tinting one leaves
// the other alone.
MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : Behaviour(other),
      mesh_(other.mesh_),
      shared_(other.shared_),
      own_(other.own_ ? std::make_unique<Material>(*other.own_) : nullptr),
      meshName_(other.meshName_),
      materialName_(other.materialName_) {}

MeshRenderer::MeshRenderer() = default;
// Defined here because deleting own_ needs the full Material type, which the header only
// forward-declares.
MeshRenderer::~MeshRenderer() = default;

void MeshRenderer::SetMesh(std::string_view name) {
  meshName_ = std::string(name);
  mesh_ = GetEngine().Get<RenderScene>().Meshes().Find(name);
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  shared_ = std::move(material);
  own_.reset();
  materialName_ = shared_ ? shared_->Name() : std::string();
}

void MeshRenderer::SetSharedMaterial(std::string_view name) {
  SetSharedMaterial(GetEngine().Get<RenderScene>().Materials().Find(name));
  // The call above stores the found material's name, or an empty one. Putting the requested name
  // back lets Resolve try an unknown name again at Awake.
  materialName_ = std::string(name);
}

Material& MeshRenderer::GetMaterial() {
  if (!own_) {
    own_ = shared_ ? std::make_unique<Material>(*shared_) : std::make_unique<Material>();
    own_->SetName((shared_ ? shared_->Name() : std::string("Material")) + " (Instance)");
  }
  return *own_;
}

// Fills in only what is absent, so a mesh or material set in code before Awake wins over the name.
void MeshRenderer::Resolve() {
  RenderScene& scene = GetEngine().Get<RenderScene>();
  if (mesh_ == MeshId::None && !meshName_.empty()) mesh_ = scene.Meshes().Find(meshName_);
  if (!shared_ && !materialName_.empty()) shared_ = scene.Materials().Find(materialName_);
}

void MeshRenderer::Awake() { Resolve(); }

void MeshRenderer::OnEnable() { GetEngine().Get<RenderScene>().Add(*this); }
void MeshRenderer::OnDisable() { GetEngine().Get<RenderScene>().Remove(*this); }

void MeshRenderer::Reflect(Reflector& r) {
  const std::string mesh = meshName_, material = materialName_;
  r.Field("mesh", meshName_);
  r.Field("material", materialName_);
  // A template that names another mesh or material replaces the resolved one (at Awake).
  if (meshName_ != mesh) mesh_ = MeshId::None;
  if (materialName_ != material) {
    shared_.reset();
    own_.reset();
  }
}

}  // namespace engine
