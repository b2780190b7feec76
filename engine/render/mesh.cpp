#include "engine/render/mesh.h"

#include <algorithm>
#include <glm/geometric.hpp>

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
  boundsCenter = (lo + hi) * 0.5f;
  float r2 = 0;
  for (const MeshVertex& v : vertices) {
    const Vec3 d = v.position - boundsCenter;
    r2 = std::max(r2, glm::dot(d, d));
  }
  boundsRadius = std::sqrt(r2);
}

}  // namespace engine
