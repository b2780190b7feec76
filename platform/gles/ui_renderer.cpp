/*
 * Streams a frame's UI triangles to the GPU and draws them with a single program that can sample
 * either atlas. Init must succeed once, with a GL context current, before Draw. Draw uploads
 * atlases only when they have changed, then sets blending and goes through the batches in order,
 * so later quads cover earlier ones. The vertex array made in Init records the UiVertex layout,
 * which must agree with the shader's locations.
 */
#include "platform/gles/ui_renderer.h"

#include <cstddef>

#include "platform/gles/glyph_atlas.h"
#include "platform/gles/image_atlas.h"
#include "platform/gles/ui_mesh.h"

namespace platform {
namespace {

// With a width of 800, x 400 maps to 0; with a height of 600, y 0 maps to 1 and y 600 to -1,
// because uScale.y is negative.
constexpr const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aGlyph;
uniform vec2 uScale;
out vec2 vUv;
out vec4 vColor;
out float vGlyph;
void main() {
  vUv = aUv;
  vColor = aColor;
  vGlyph = aGlyph;
  gl_Position = vec4(aPosition * uScale + vec2(-1.0, 1.0), 0.0, 1.0);
}
)";

constexpr const char* kFragmentShader = R"(#version 300 es
precision mediump float;
uniform sampler2D uImages;
uniform sampler2D uGlyphs;
in vec2 vUv;
in vec4 vColor;
in float vGlyph;
out vec4 outColor;
void main() {
  if (vGlyph > 0.5) {
    outColor = vec4(vColor.rgb, vColor.a * texture(uGlyphs, vUv).r);
  } else {
    outColor = vColor * texture(uImages, vUv);
  }
}
)";

}  // namespace

UiRenderer::~UiRenderer() {
  if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
}

bool UiRenderer::Init(std::string* error) {
  program_ = GlProgram::Build(kVertexShader, kFragmentShader, error);
  if (!program_) return false;
  scaleUniform_ = program_.Uniform("uScale");
  glUseProgram(program_.Id());
  glUniform1i(program_.Uniform("uImages"), 0);
  glUniform1i(program_.Uniform("uGlyphs"), 1);
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  // glVertexAttribPointer records the buffer bound at that moment, so this has to precede the
  // attribute setup.
  vertices_.Bind();
  constexpr GLsizei stride = sizeof(UiVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, u)));
  glEnableVertexAttribArray(2);
  // GL_TRUE scales the bytes to 0..1, so 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, r)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, glyph)));
  glBindVertexArray(0);
  return true;
}

void UiRenderer::Draw(const UiMesh& mesh, ImageAtlas& images, int renderWidth, int renderHeight) {
  drawCalls_ = 0;
  if (images.TakeChanged() || images_.Id() == 0) {
    images_.Upload(ImageAtlas::kWidth, ImageAtlas::kHeight, GlTexture::Format::Rgba, images.Pixels());
  }
  if (mesh.vertices.empty()) return;
  glUseProgram(program_.Id());
  glUniform2f(scaleUniform_, 2.0f / static_cast<float>(renderWidth), -2.0f / static_cast<float>(renderHeight));
  glBindVertexArray(vao_);
  vertices_.Upload(mesh.vertices.data(), mesh.vertices.size() * sizeof(UiVertex));
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha uses GL_ONE so that an opaque target stays opaque: 0.5 over 1 gives 0.5 + 0.5 = 1, where
  // GL_SRC_ALPHA would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  images_.Bind(0);
  for (const UiBatch& batch : mesh.batches) {
    if (batch.glyphs != nullptr) {
      // First use creates an empty entry, whose id of 0 forces the upload even if the atlas
      // reports no change.
      GlTexture& texture = glyphs_[batch.glyphs];
      if (batch.glyphs->TakeChanged() || texture.Id() == 0) {
        texture.Upload(batch.glyphs->Width(), batch.glyphs->Height(), GlTexture::Format::Coverage,
                       batch.glyphs->Pixels());
      }
      texture.Bind(1);
    }
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.firstVertex), static_cast<GLsizei>(batch.vertexCount));
    ++drawCalls_;
  }
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

}  // namespace platform
