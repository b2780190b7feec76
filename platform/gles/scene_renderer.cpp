/*
 * Turns a render list into GL calls. Init must succeed before the first Draw, since it builds both
 * programs, the billboard vertex layout and the white fallback texture. Draw walks the views in
 * list order, maps each viewport into the window area, clears it as asked and passes it to
 * DrawView, which issues opaque batches, transparent draws and billboards in that order. Mesh and
 * Texture serve those draws as caches keyed by id. Depth, cull and blend settings are shared GL
 * state, so a stage either sets what it needs or inherits it from the stage before.
 */
#include "platform/gles/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/render/mesh.h"
#include "engine/render/mesh_library.h"
#include "engine/render/render_list.h"
#include "engine/render/texture.h"
#include "engine/render/texture_library.h"
#include "platform/gles/scene_shaders.h"

namespace platform {
namespace {

// The matrix takes 64 bytes and the colour 16; the attribute offsets in DrawView step through that
// layout.
static_assert(sizeof(engine::RenderInstance) == 80, "instances upload as a mat4 and a colour, tightly packed");

// Rounds to the nearest byte, so 0.5 gives 128 and 1.7 gives 255. NaN and infinities become 0
// first, because a NaN would pass through the clamp and has no meaningful integer value.
std::uint8_t Channel(float c) {
  return std::isfinite(c) ? static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)) : 0;
}

void SetBlend(engine::BlendMode mode) {
  glEnable(GL_BLEND);
  if (mode == engine::BlendMode::Additive) {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  } else {
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  }
}

}  // namespace

// Mesh objects are bare GL names and are deleted by hand; programs, textures and stream buffers
// follow as members. The GL context must still be current.
SceneRenderer::~SceneRenderer() {
  for (auto& [id, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vertices);
    glDeleteBuffers(1, &m.indices);
  }
  if (billboardVao_ != 0) glDeleteVertexArrays(1, &billboardVao_);
}

bool SceneRenderer::Init(std::string* error) {
  mesh_ = GlProgram::Build(shaders::kMeshVertex, shaders::kMeshFragment, error);
  if (!mesh_) return false;
  billboard_ = GlProgram::Build(shaders::kBillboardVertex, shaders::kBillboardFragment, error);
  if (!billboard_) return false;
  glGenVertexArrays(1, &billboardVao_);
  glBindVertexArray(billboardVao_);
  // glVertexAttribPointer records the buffer bound at that moment, so this bind comes first. Later
  // uploads may reallocate the storage, but the buffer's name stays the same and the recorded
  // layout keeps working.
  billboards_.Bind();
  constexpr GLsizei stride = sizeof(BillboardVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(BillboardVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(BillboardVertex, u)));
  glEnableVertexAttribArray(2);
  // Normalised, so byte 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void*>(offsetof(BillboardVertex, r)));
  glBindVertexArray(0);
  const std::uint8_t white[4] = {255, 255, 255, 255};
  white_.Upload(1, 1, GlTexture::Format::Rgba, white);
  glUseProgram(mesh_.Id());
  // A sampler uniform keeps its value in the program, so unit 0 is set once here and draws only
  // bind textures to it.
  glUniform1i(mesh_.Uniform("uTexture"), 0);
  glUseProgram(billboard_.Id());
  glUniform1i(billboard_.Uniform("uTexture"), 0);
  return true;
}

// Returns nullptr for an unknown mesh or one without indices. The returned pointer survives later
// insertions, since unordered_map does not move its elements.
const SceneRenderer::GpuMesh* SceneRenderer::Mesh(const engine::MeshLibrary& meshes, std::uint32_t id) {
  const engine::Mesh* mesh = meshes.Get(static_cast<engine::MeshId>(id));
  if (mesh == nullptr || mesh->indices.empty()) return nullptr;
  GpuMesh& gpu = meshes_[id];
  // A fresh entry has version 0, which a mesh might carry too, so the vertex array is tested as
  // well.
  if (gpu.vao != 0 && gpu.version == mesh->version) return &gpu;
  if (gpu.vao == 0) {
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vertices);
    glGenBuffers(1, &gpu.indices);
  }
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(engine::MeshVertex)),
               mesh->vertices.data(), GL_STATIC_DRAW);
  // The index buffer binding is stored in the vertex array, so draws need not repeat it.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(std::uint32_t)),
               mesh->indices.data(), GL_STATIC_DRAW);
  constexpr GLsizei stride = sizeof(engine::MeshVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(24));
  // Attributes 3 to 6 are the matrix columns and 7 the colour, advancing once per instance. Their
  // pointers depend on the batch and are set in DrawView before each draw.
  for (GLuint a = 3; a <= 7; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  gpu.indexCount = static_cast<GLsizei>(mesh->indices.size());
  gpu.version = mesh->version;
  return &gpu;
}

// Id 0, an unknown id and an invalid texture all give the white texture, so callers need no null
// check.
const GlTexture& SceneRenderer::Texture(const engine::TextureLibrary& textures, std::uint32_t id) {
  if (id == 0) return white_;
  const engine::Texture* texture = textures.Get(static_cast<engine::TextureId>(id));
  if (texture == nullptr || !texture->Valid()) return white_;
  GpuTexture& gpu = textures_[id];
  if (gpu.texture.Id() == 0 || gpu.version != texture->version) {
    gpu.texture.Upload(texture->width, texture->height, GlTexture::Format::Rgba, texture->rgba,
                       texture->wrap == engine::TextureWrap::Repeat, true);
    // One mip level per sample: trilinear filtering doubles the texture work of a software
    // renderer for little to see on the maps' small tiling textures.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    // These calls act on the texture that Upload left bound. Nearest also replaces the mipmapped
    // minifying filter, so only level 0 is sampled.
    if (texture->filter == engine::TextureFilter::Nearest) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    }
    gpu.version = texture->version;
  }
  return gpu.texture;
}

void SceneRenderer::Draw(const engine::RenderList& list, const engine::MeshLibrary& meshes,
                         const engine::TextureLibrary& textures, const RenderArea& area, int drawableHeight) {
  drawCalls_ = 0;
  // Taken per axis from the list's own size, not from the area's scale, so the views fill the area
  // even if the two sizes differ.
  const float sx = static_cast<float>(area.window.width) / static_cast<float>(std::max(1, list.width));
  const float sy = static_cast<float>(area.window.height) / static_cast<float>(std::max(1, list.height));
  // With a 1024-pixel drawable and an area 720 tall at y 100, the bottom is 1024 - 100 - 720 =
  // 204.
  const int areaBottom = drawableHeight - area.window.y - area.window.height;  // GL counts from the bottom
  glEnable(GL_SCISSOR_TEST);
  for (const engine::RenderView& view : list.views) {
    const engine::ViewportPixels& v = view.viewport;
    if (v.width <= 0 || v.height <= 0) continue;
    const int x = area.window.x + static_cast<int>(std::lround(static_cast<float>(v.x) * sx));
    const int y = areaBottom + static_cast<int>(std::lround(static_cast<float>(v.y) * sy));
    const int w = static_cast<int>(std::lround(static_cast<float>(v.width) * sx));
    const int h = static_cast<int>(std::lround(static_cast<float>(v.height) * sy));
    glViewport(x, y, w, h);
    // glClear ignores the viewport but obeys the scissor; without this a view's clear would wipe
    // the whole framebuffer.
    glScissor(x, y, w, h);
    GLbitfield clear = 0;
    if (view.clear == engine::ClearMode::Sky || view.clear == engine::ClearMode::SolidColor) {
      glClearColor(view.clearColor.r, view.clearColor.g, view.clearColor.b, 1);
      clear = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
    } else if (view.clear == engine::ClearMode::DepthOnly) {
      clear = GL_DEPTH_BUFFER_BIT;
    }
    // Other clear modes leave colour and depth as they are. Depth writes must be on, or glClear
    // would skip the depth buffer.
    if (clear != 0) {
      glDepthMask(GL_TRUE);
      glClear(clear);
    }
    DrawView(list, view, meshes, textures);
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

// Requires mesh_ to be the current program, because glUniform calls go to that one. Lights fill
// their arrays in list order, and those past the limit for their kind are dropped.
void SceneRenderer::SetFrameUniforms(const engine::RenderList& list, const engine::RenderView& view) {
  glUniformMatrix4fv(mesh_.Uniform("uViewProjection"), 1, GL_FALSE, &view.viewProjection[0][0]);
  glUniform3f(mesh_.Uniform("uAmbient"), list.ambient.r, list.ambient.g, list.ambient.b);
  glUniform3f(mesh_.Uniform("uCamera"), view.position.x, view.position.y, view.position.z);
  float directions[shaders::kMaxDirectionalLights * 3] = {}, directionalColors[shaders::kMaxDirectionalLights * 3] = {};
  float points[shaders::kMaxPointLights * 3] = {}, pointColors[shaders::kMaxPointLights * 3] = {};
  float ranges[shaders::kMaxPointLights] = {};
  int directional = 0, point = 0;
  for (const engine::RenderLight& l : list.lights) {
    const engine::Color c = l.color;
    // A negative or non-finite intensity makes the light black, though it still takes a slot.
    const float k = std::isfinite(l.intensity) ? std::max(0.0f, l.intensity) : 0.0f;
    if (l.kind == engine::RenderLight::Kind::Directional && directional < shaders::kMaxDirectionalLights) {
      // Vectors are packed as triples, so the third light starts at index 6.
      const int i = directional++ * 3;
      directions[i] = l.direction.x, directions[i + 1] = l.direction.y, directions[i + 2] = l.direction.z;
      directionalColors[i] = c.r * k, directionalColors[i + 1] = c.g * k, directionalColors[i + 2] = c.b * k;
    } else if (l.kind == engine::RenderLight::Kind::Point && point < shaders::kMaxPointLights) {
      // One float per light, so it is stored before `point` advances and is not multiplied by 3.
      ranges[point] = l.range;
      const int i = point++ * 3;
      points[i] = l.position.x, points[i + 1] = l.position.y, points[i + 2] = l.position.z;
      pointColors[i] = c.r * k, pointColors[i + 1] = c.g * k, pointColors[i + 2] = c.b * k;
    }
  }
  glUniform1i(mesh_.Uniform("uDirectionalCount"), directional);
  // The arrays go up whole, with zeros after the filled entries; the counts say how many are in
  // use.
  glUniform3fv(mesh_.Uniform("uDirection"), shaders::kMaxDirectionalLights, directions);
  glUniform3fv(mesh_.Uniform("uDirectionalColor"), shaders::kMaxDirectionalLights, directionalColors);
  glUniform1i(mesh_.Uniform("uPointCount"), point);
  glUniform3fv(mesh_.Uniform("uPointPosition"), shaders::kMaxPointLights, points);
  glUniform3fv(mesh_.Uniform("uPointColor"), shaders::kMaxPointLights, pointColors);
  glUniform1fv(mesh_.Uniform("uPointRange"), shaders::kMaxPointLights, ranges);
  const engine::FogSettings& fog = list.fog;
  const int mode = !fog.enabled                               ? 0
                   : fog.mode == engine::FogMode::Linear      ? 1
                   : fog.mode == engine::FogMode::Exponential ? 2
                                                              : 3;
  glUniform1i(mesh_.Uniform("uFogMode"), mode);
  glUniform3f(mesh_.Uniform("uFogColor"), fog.color.r, fog.color.g, fog.color.b);
  glUniform3f(mesh_.Uniform("uFogParams"), fog.start, fog.end, fog.density);
}

// Sets the opaque state first, since an earlier view ends with billboards, which turn culling off
// and blending on.
void SceneRenderer::DrawView(const engine::RenderList& list, const engine::RenderView& view,
                             const engine::MeshLibrary& meshes, const engine::TextureLibrary& textures) {
  glUseProgram(mesh_.Id());
  SetFrameUniforms(list, view);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glUniform1f(mesh_.Uniform("uLit"), 1);
  const GLint uvScale = mesh_.Uniform("uUvScale"), worldUv = mesh_.Uniform("uWorldUv");

  // Every instance of the view in one buffer: the opaque batches' as the list keeps them, then one
  // for each transparent draw.
  instanceScratch_.assign(view.instances.begin(), view.instances.end());
  for (const engine::RenderTransparentDraw& t : view.transparent) instanceScratch_.push_back(t.instance);
  // Transparent instances start here: after 10 opaque ones, transparent draw 2 reads from byte (10
  // + 2) * 80 = 960.
  const std::size_t opaqueBytes = view.instances.size() * sizeof(engine::RenderInstance);
  instances_.Upload(instanceScratch_.data(), instanceScratch_.size() * sizeof(engine::RenderInstance));

  auto draw = [&](engine::MeshId meshId, engine::TextureId textureId, engine::Vec2 scale, bool world,
                  std::size_t firstInstanceByte, GLsizei count) {
    const GpuMesh* mesh = Mesh(meshes, static_cast<std::uint32_t>(meshId));
    if (mesh == nullptr || count <= 0) return;
    // Mesh and Texture may upload and change bindings, so the vertex array and instance buffer are
    // bound after both.
    Texture(textures, static_cast<std::uint32_t>(textureId)).Bind(0);
    glUniform2f(uvScale, scale.x, scale.y);
    glUniform1i(worldUv, world ? 1 : 0);
    glBindVertexArray(mesh->vao);
    instances_.Bind();
    constexpr GLsizei stride = sizeof(engine::RenderInstance);
    // ES 3.0 has no base-instance draw, so a batch is chosen by moving the pointers: for first
    // instance 3 the columns begin at bytes 240, 256, 272 and 288, and the colour at its offset
    // from 240.
    for (GLuint c = 0; c < 4; ++c) {
      glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(firstInstanceByte + c * 16));
    }
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(firstInstanceByte + offsetof(engine::RenderInstance, color)));
    glDrawElementsInstanced(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr, count);
    ++drawCalls_;
  };

  for (const engine::RenderBatch& b : view.opaque) {
    // A batch reaching past the opaque instances would read transparent ones as its own, so it is
    // skipped whole.
    if (static_cast<std::size_t>(b.firstInstance) + b.instanceCount > view.instances.size()) continue;
    draw(b.mesh, b.texture, b.uvScale, b.worldUV, b.firstInstance * sizeof(engine::RenderInstance),
         static_cast<GLsizei>(b.instanceCount));
  }
  // Blended surfaces are still tested against opaque depth but write none, so they cannot hide
  // what is drawn after them.
  glDepthMask(GL_FALSE);
  for (std::size_t i = 0; i < view.transparent.size(); ++i) {
    const engine::RenderTransparentDraw& t = view.transparent[i];
    SetBlend(t.blend);
    // Set for each draw because additive and other blends can alternate in the list.
    glUniform1f(mesh_.Uniform("uLit"), t.blend == engine::BlendMode::Additive ? 0.0f : 1.0f);
    draw(t.mesh, t.texture, t.uvScale, t.worldUV, opaqueBytes + i * sizeof(engine::RenderInstance), 1);
  }
  glBindVertexArray(0);
  DrawBillboards(view, textures);
  glDepthMask(GL_TRUE);
}

// Relies on DrawView for depth testing on and depth writes off. Quads are expanded on the CPU into
// one buffer, in list order, so the draw order is kept.
void SceneRenderer::DrawBillboards(const engine::RenderView& view, const engine::TextureLibrary& textures) {
  if (view.billboards.empty()) return;
  billboardScratch_.clear();
  for (const engine::RenderBillboard& b : view.billboards) {
    // A non-finite size collapses the quad to a point, which draws nothing.
    const float half = std::isfinite(b.size) ? b.size * 0.5f : 0.0f;
    const engine::Vec3 r = view.right * half, u = view.up * half;
    // Top left, top right, bottom right, bottom left, along the view's right and up vectors; v is
    // 0 at the top because texture rows start there.
    const engine::Vec3 corners[4] = {b.position - r + u, b.position + r + u, b.position + r - u, b.position - r - u};
    const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Two triangles sharing the diagonal from corner 0 to corner 2, six vertices in all.
    for (const int i : {0, 3, 2, 0, 2, 1}) {
      billboardScratch_.push_back({corners[i].x, corners[i].y, corners[i].z, uvs[i][0], uvs[i][1], Channel(b.color.r),
                                   Channel(b.color.g), Channel(b.color.b), Channel(b.color.a)});
    }
  }
  glUseProgram(billboard_.Id());
  glUniformMatrix4fv(billboard_.Uniform("uViewProjection"), 1, GL_FALSE, &view.viewProjection[0][0]);
  glBindVertexArray(billboardVao_);
  billboards_.Upload(billboardScratch_.data(), billboardScratch_.size() * sizeof(BillboardVertex));
  glDisable(GL_CULL_FACE);
  // Runs of billboards with one texture and blend are one draw call.
  std::size_t first = 0;
  while (first < view.billboards.size()) {
    // Only neighbours are merged, as sorting by texture would break the blending order. Textures
    // A, A, B, A give three calls.
    std::size_t end = first + 1;
    while (end < view.billboards.size() && view.billboards[end].texture == view.billboards[first].texture &&
           view.billboards[end].blend == view.billboards[first].blend)
      ++end;
    SetBlend(view.billboards[first].blend);
    Texture(textures, static_cast<std::uint32_t>(view.billboards[first].texture)).Bind(0);
    // Six vertices per billboard: a run from 2 up to but not including 5 starts at vertex 12 and
    // draws 18.
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first * 6), static_cast<GLsizei>((end - first) * 6));
    ++drawCalls_;
    first = end;
  }
  glBindVertexArray(0);
}

}  // namespace platform
