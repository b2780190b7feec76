#pragma once
// Draws a UiMesh over what is on screen: one streamed vertex buffer, the image atlas on unit 0
// and a glyph atlas on unit 1, one draw call per batch.
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/gles/gl_program.h"
#include "platform/gles/gl_stream_buffer.h"
#include "platform/gles/gl_texture.h"

namespace platform {

class GlyphAtlas;
class ImageAtlas;
struct UiMesh;

class UiRenderer {
 public:
  UiRenderer() = default;
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  bool Init(std::string* error);
  // Into the current viewport, which shows `renderWidth` x `renderHeight` render pixels.
  void Draw(const UiMesh& mesh, ImageAtlas& images, int renderWidth, int renderHeight);
  int DrawCalls() const { return drawCalls_; }

 private:
  GlProgram program_;
  GLint scaleUniform_ = -1;
  GLuint vao_ = 0;
  GlStreamBuffer vertices_;
  GlTexture images_;
  std::unordered_map<const GlyphAtlas*, GlTexture> glyphs_;
  int drawCalls_ = 0;
};

}  // namespace platform
