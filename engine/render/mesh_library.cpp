/*
 * Owns meshes and hands out handles that are their position plus one, so 0 never names a mesh.
 * Meshes are not removed, which keeps handles valid.
 */
#include "engine/render/mesh_library.h"

#include "engine/render/builtin_meshes.h"

namespace engine {

MeshLibrary::MeshLibrary() {
  // The order fixes the handles, from 1 for the box to 5 for the quad.
  Add(MakeBoxMesh());
  Add(MakeSphereMesh());
  Add(MakeCapsuleMesh());
  Add(MakeCylinderMesh());
  Add(MakeQuadMesh());
}

MeshId MeshLibrary::Add(Mesh mesh) {
  // Bad indices are refused before anything is stored, so a failed replacement leaves the old mesh
  // intact.
  for (const std::uint32_t i : mesh.indices)
    if (i >= mesh.vertices.size()) return MeshId::None;
  if (mesh.indices.size() % 3 != 0) return MeshId::None;
  mesh.ComputeBounds();
  if (const MeshId existing = Find(mesh.name); existing != MeshId::None) {
    Mesh& slot = *meshes_[static_cast<std::size_t>(existing) - 1];
    // The old version must be read before the move overwrites it.
    mesh.version = slot.version + 1;
    slot = std::move(mesh);
    return existing;
  }
  meshes_.push_back(std::make_unique<Mesh>(std::move(mesh)));
  const MeshId id = static_cast<MeshId>(meshes_.size());
  byName_.emplace(meshes_.back()->name, id);
  return id;
}

MeshId MeshLibrary::Find(std::string_view name) const {
  const auto it = byName_.find(name);
  return it == byName_.end() ? MeshId::None : it->second;
}

const Mesh* MeshLibrary::Get(MeshId id) const {
  const auto index = static_cast<std::size_t>(id);
  return index == 0 || index > meshes_.size() ? nullptr : meshes_[index - 1].get();
}

}  // namespace engine
