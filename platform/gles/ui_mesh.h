#pragma once
// The GUI's and the canvas's quads for one frame as triangles, in render pixels from the
// top-left, ready to stream to the GPU. A quad samples either the image atlas or a glyph
// atlas; a batch changes only when the glyph atlas does, so a frame takes a few draw calls.
#include <cstdint>
#include <vector>

namespace platform {

class GlyphAtlas;

struct UiVertex {
  float x = 0, y = 0;  // render pixels from the top-left
  float u = 0, v = 0;  // in the atlas the quad samples, 0..1
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  float glyph = 0;  // 1: coverage from the glyph atlas; 0: colour from the image atlas
};

struct UiBatch {
  GlyphAtlas* glyphs = nullptr;  // the glyph atlas to bind; nullptr: none needed
  std::uint32_t firstVertex = 0;
  std::uint32_t vertexCount = 0;
};

struct UiMesh {
  std::vector<UiVertex> vertices;  // six per quad
  std::vector<UiBatch> batches;
  void Clear() {
    vertices.clear();
    batches.clear();
  }
};

}  // namespace platform
