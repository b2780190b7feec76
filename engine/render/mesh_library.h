#pragma once
// The meshes of one engine instance, by name and by handle. The built-in shapes are there from
// the start, each centred on its origin and one unit across:
//   "Box"      a cube with sides of 1
//   "Sphere"   diameter 1
//   "Capsule"  radius 0.5, height 2, along y (the default capsule collider's shape)
//   "Cylinder" radius 0.5, height 2, along y
//   "Quad"     1 x 1 in the xy plane, facing -z (towards a camera looking along +z)
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/mesh.h"
#include "engine/render/render_ids.h"

namespace engine {

inline constexpr std::string_view kBoxMesh = "Box";
inline constexpr std::string_view kSphereMesh = "Sphere";
inline constexpr std::string_view kCapsuleMesh = "Capsule";
inline constexpr std::string_view kCylinderMesh = "Cylinder";
inline constexpr std::string_view kQuadMesh = "Quad";

constexpr bool IsBuiltinMesh(std::string_view name) {
  return name == kBoxMesh || name == kSphereMesh || name == kCapsuleMesh || name == kCylinderMesh || name == kQuadMesh;
}

class MeshLibrary {
 public:
  MeshLibrary();
  // Adds the mesh, or replaces the one of the same name (keeping its handle, bumping its
  // version). Bounds are recomputed. An index past the vertices is refused: None.
  MeshId Add(Mesh mesh);
  MeshId Find(std::string_view name) const;
  // nullptr for None or an unknown handle.
  const Mesh* Get(MeshId id) const;
  std::size_t Count() const { return meshes_.size(); }

 private:
  std::vector<std::unique_ptr<Mesh>> meshes_;  // handle - 1
  std::map<std::string, MeshId, std::less<>> byName_;
};

}  // namespace engine
