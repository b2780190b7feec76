#pragma once
// Draws a mesh at its object's transform with a material. Shown while enabled on an active
// object; hidden otherwise. Templates name the mesh and the shared material ("mesh",
// "material"); unknown names draw nothing.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/render/render_ids.h"

namespace engine {

class Material;

class MeshRenderer final : public Behaviour<MeshRenderer> {
 public:
  MeshRenderer();
  MeshRenderer(const MeshRenderer& other);
  ~MeshRenderer() override;

  MeshId Mesh() const { return mesh_; }
  void SetMesh(MeshId mesh) { mesh_ = mesh; }
  // By name, from the render scene's meshes; an unknown name leaves no mesh.
  void SetMesh(std::string_view name);

  // The shared material: changing it changes every renderer that wears it.
  const std::shared_ptr<Material>& SharedMaterial() const { return shared_; }
  // The shared material's name as it was set, before the renderer has resolved it too.
  const std::string& SharedMaterialName() const { return materialName_; }
  // Wears `material`, dropping a copy of its own.
  void SetSharedMaterial(std::shared_ptr<Material> material);
  // By name, from the render scene's materials; an unknown name leaves none.
  void SetSharedMaterial(std::string_view name);
  // This renderer's own material: on first use a copy of the shared one (named "<name>
  // (Instance)"), worn from then on by this renderer alone. Changes through it touch no other
  // renderer. A renderer without a material gets a fresh white one.
  Material& GetMaterial();
  // What is drawn: the own copy if there is one, else the shared material; nullptr for none.
  const Material* DrawnMaterial() const { return own_ ? own_.get() : shared_.get(); }
  bool HasOwnMaterial() const { return own_ != nullptr; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;
  static constexpr std::string_view kTypeName = "MeshRenderer";
  std::string_view TypeName() const override { return kTypeName; }

 private:
  void Resolve();

  MeshId mesh_ = MeshId::None;
  std::shared_ptr<Material> shared_;
  std::unique_ptr<Material> own_;
  std::string meshName_;  // as templates set them
  std::string materialName_;
};

}  // namespace engine
