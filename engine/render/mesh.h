#pragma once
// Triangle meshes as a GPU renderer uploads them: interleaved vertices and 32-bit indices.
//
// Conventions (the engine's left-handed space, y up, z forward):
// - triangles wind counter-clockwise seen from their front (outside), so with the view and
//   projection matrices of the render list a renderer keeps OpenGL's default front face;
//   because the space is left-handed, cross(b - a, c - a) of a front-facing triangle points
//   into the mesh, which is why every vertex carries its normal explicitly;
// - texture coordinates (0, 0) name the first stored pixel of a texture, the top-left of the
//   image (textures keep their rows from the top; upload them as they are).
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <string>
#include <vector>

#include "engine/math/types.h"

namespace engine {

struct MeshVertex {
  Vec3 position{0, 0, 0};
  Vec3 normal{0, 1, 0};
  Vec2 uv{0, 0};
};
static_assert(sizeof(MeshVertex) == 32, "vertices are uploaded as 8 tightly packed floats");

struct Mesh {
  std::string name;
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;  // three per triangle
  // A sphere around every vertex, in the mesh's own space, for culling.
  Vec3 boundsCenter{0, 0, 0};
  float boundsRadius = 0;
  // Bumped whenever the library replaces the mesh's data: a renderer uploads again.
  unsigned version = 1;

  // Recomputes the bounding sphere from the vertices.
  void ComputeBounds();
};

// Appends `part` to `into`, placed by `placement` (a model matrix): positions moved, normals
// turned by the inverse transpose and made unit again. A placement that mirrors reverses the
// part's winding too, so its faces stay front-facing. A singular placement appends nothing
// (false). Bounds are left for the caller (or the mesh library) to recompute.
bool AppendMesh(Mesh& into, const Mesh& part, const glm::mat4& placement);

}  // namespace engine
