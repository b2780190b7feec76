/*
 * Computes a mesh's bounding sphere and merges placed copies of one mesh into another.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

namespace engine {

void Mesh::ComputeBounds() {
  if (vertices.empty()) {
    boundsCenter = {0, 0, 0};
    boundsRadius = 0;
    return;
  }
  Vec3 lo = vertices.front().position, hi = lo;
  for (const MeshVertex& v : vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  // The centre is that of the bounding box and the radius reaches the farthest vertex, so the
  // sphere covers all vertices but need not be the smallest.
  boundsCenter = (lo + hi) * 0.5f;
  float r2 = 0;
  for (const MeshVertex& v : vertices) {
    const Vec3 d = v.position - boundsCenter;
    r2 = std::max(r2, glm::dot(d, d));
  }
  boundsRadius = std::sqrt(r2);
}

bool AppendMesh(Mesh& into, const Mesh& part, const glm::mat4& placement) {
  const glm::mat3 linear(placement);
  const float det = glm::determinant(linear);
  if (!std::isfinite(det) || std::fabs(det) < 1e-12f) return false;
  // The inverse transpose keeps normals perpendicular to their surface under uneven scaling; it
  // needs the determinant check above.
  const glm::mat3 normals = glm::transpose(glm::inverse(linear));
  // Taken before any vertex is added, since the part's indices count from its own first vertex.
  const auto base = static_cast<std::uint32_t>(into.vertices.size());
  into.vertices.reserve(into.vertices.size() + part.vertices.size());
  for (const MeshVertex& v : part.vertices) {
    const Vec3 n = normals * v.normal;
    const float length = glm::length(n);
    into.vertices.push_back({Vec3(placement * Vec4(v.position, 1)), length > 0 ? n / length : v.normal, v.uv});
  }
  const bool mirrored = det < 0;
  into.indices.reserve(into.indices.size() + part.indices.size());
  for (std::size_t i = 0; i + 2 < part.indices.size(); i += 3) {
    into.indices.push_back(base + part.indices[i]);
    // Mirroring swaps the last two corners, so (0, 1, 2) is stored as (0, 2, 1).
    into.indices.push_back(base + part.indices[i + (mirrored ? 2 : 1)]);
    into.indices.push_back(base + part.indices[i + (mirrored ? 1 : 2)]);
  }
  return true;
}

}  // namespace engine
