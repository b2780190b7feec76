#pragma once
// Draws the scene's render list: for every view, its clear, the opaque batches as instanced
// draws (one call per batch), the transparent draws far to near, then the billboards far to
// near, all lit by the list's lights and fogged. Meshes and textures are uploaded on first use
// and again when their version changes.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/render_list.h"
#include "platform/gles/gl_program.h"
#include "platform/gles/gl_stream_buffer.h"
#include "platform/gles/gl_texture.h"
#include "platform/gles/render_area.h"

namespace engine {
class MeshLibrary;
class TextureLibrary;
}  // namespace engine

namespace platform {

class SceneRenderer {
 public:
  SceneRenderer() = default;
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  bool Init(std::string* error);
  // `area` places the render resolution in a framebuffer `drawableHeight` pixels tall.
  void Draw(const engine::RenderList& list, const engine::MeshLibrary& meshes, const engine::TextureLibrary& textures,
            const RenderArea& area, int drawableHeight);
  int DrawCalls() const { return drawCalls_; }

 private:
  struct GpuMesh {
    GLuint vao = 0, vertices = 0, indices = 0;
    GLsizei indexCount = 0;
    unsigned version = 0;
  };
  struct GpuTexture {
    GlTexture texture;
    unsigned version = 0;
  };
  struct BillboardVertex {
    float x, y, z, u, v;
    std::uint8_t r, g, b, a;
  };
  const GpuMesh* Mesh(const engine::MeshLibrary& meshes, std::uint32_t id);
  const GlTexture& Texture(const engine::TextureLibrary& textures, std::uint32_t id);
  void SetFrameUniforms(const engine::RenderList& list, const engine::RenderView& view);
  void DrawView(const engine::RenderList& list, const engine::RenderView& view, const engine::MeshLibrary& meshes,
                const engine::TextureLibrary& textures);
  void DrawBillboards(const engine::RenderView& view, const engine::TextureLibrary& textures);

  GlProgram mesh_, billboard_;
  GlStreamBuffer instances_, billboards_;
  GLuint billboardVao_ = 0;
  GlTexture white_;
  std::unordered_map<std::uint32_t, GpuMesh> meshes_;
  std::unordered_map<std::uint32_t, GpuTexture> textures_;
  std::vector<engine::RenderInstance> instanceScratch_;
  std::vector<BillboardVertex> billboardScratch_;
  int drawCalls_ = 0;
};

}  // namespace platform
