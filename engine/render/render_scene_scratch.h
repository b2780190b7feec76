#pragma once
// Buffers the render list builder reuses from frame to frame (internal to the render module).
#include <cstdint>
#include <vector>

#include "engine/render/render_list.h"
#include "engine/render/render_scene.h"

namespace engine {

struct RenderScene::Scratch {
  // An opaque draw waiting for its batch: what batches it, and where its instance is.
  struct Keyed {
    std::uint32_t mesh;
    std::uint32_t texture;
    float u, v;
    bool worldUV;
    std::uint32_t instance;
    bool operator<(const Keyed& o) const {
      if (mesh != o.mesh) return mesh < o.mesh;
      if (texture != o.texture) return texture < o.texture;
      if (u != o.u) return u < o.u;
      if (v != o.v) return v < o.v;
      if (worldUV != o.worldUV) return o.worldUV;
      return instance < o.instance;
    }
  };
  std::vector<Camera*> cameras;
  std::vector<Keyed> keyed;
  std::vector<RenderInstance> instances;
};

}  // namespace engine
