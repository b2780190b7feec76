// RenderScene::BuildRenderList: the scene's switched-on components turned into one frame's draw
// work, camera by camera.
#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_burst.h"
#include "engine/render/render_list.h"
#include "engine/render/render_scene.h"
#include "engine/render/render_scene_scratch.h"
#include "engine/render/scene_lighting.h"
#include "engine/render/texture_library.h"

namespace engine {
namespace {

// Object space to world space, in one walk up the hierarchy.
Mat4 LocalToWorld(const Transform& t) {
  // Scaling the rotation's columns and then setting the fourth gives translation * rotation *
  // scale, so the scale acts first. Each parent's matrix goes on the left, up to the root.
  const Vec3 s = t.LocalScale();
  Mat4 local = glm::mat4_cast(t.LocalRotation());
  local[0] *= s.x;
  local[1] *= s.y;
  local[2] *= s.z;
  local[3] = Vec4(t.LocalPosition(), 1);
  const Transform* parent = t.Parent();
  return parent != nullptr ? LocalToWorld(*parent) * local : local;
}

// The length of the longest of the three axis columns: a scale of (1, 3, 2) gives 3. Comparing
// squares leaves a single root to take.
float LargestScale(const Mat4& m) {
  return std::sqrt(
      std::max({glm::dot(Vec3(m[0]), Vec3(m[0])), glm::dot(Vec3(m[1]), Vec3(m[1])), glm::dot(Vec3(m[2]), Vec3(m[2]))}));
}

// The range test has to come before the shift, which is undefined for a negative count or for 32
// and up. Layer 3 tests the bit of value 8.
bool OnLayer(std::uint32_t mask, int layer) { return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0; }

// The six planes of a view's frustum (normals inwards), from its view-projection matrix.
struct Frustum {
  Vec4 planes[6];
  explicit Frustum(const Mat4& m) {
    const auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // Clip space keeps a point while -w <= x <= w, so w + x >= 0 and w - x >= 0 are the left and
    // right planes; y and z give the other four the same way.
    const Vec4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i) {
      // Dividing by the normal's length turns plane distances into world units, comparable with a
      // radius. A plane without a usable normal becomes one that lets every sphere through.
      const float length = glm::length(Vec3(raw[i]));
      planes[i] = length > 0 ? raw[i] / length : Vec4(0, 0, 0, 1);
    }
  }
  // Errs towards drawing: a sphere near a corner can pass each plane test and still lie outside
  // the frustum.
  bool Sees(Vec3 centre, float radius) const {
    for (const Vec4& p : planes)
      if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
    return true;
  }
};

Color Scaled(const Color& c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

}  // namespace

// The sky colour is settled before the views are built, because BuildView copies it into
// clearColor. Cameras are sorted in a scratch copy, because cameras_ has to keep its switch-on
// order, by which MainCamera chooses.
void RenderScene::BuildRenderList(RenderList& out) {
  const Display& display = engine_.GetDisplay();
  out.width = display.Width();
  out.height = display.Height();
  // `out` still holds the previous frame, so without lighting the defaults are written back
  // explicitly.
  const RenderList defaults;
  if (const SceneLighting* s = Lighting()) {
    out.ambient = Scaled(s->ambientColor, std::isfinite(s->ambientIntensity) ? s->ambientIntensity : 1.0f);
    out.sky = s->skyColor;
    out.fog = s->fog;
  } else {
    out.ambient = defaults.ambient;
    out.sky = defaults.sky;
    out.fog = defaults.fog;
  }

  out.lights.clear();
  for (const Light* l : lights_) {
    const Transform& t = l->GetTransform();
    RenderLight& r = out.lights.emplace_back();
    r.kind = l->type;
    r.position = t.Position();
    r.direction = t.Forward();
    r.color = l->color;
    r.intensity = std::isfinite(l->intensity) ? std::max(l->intensity, 0.0f) : 0.0f;
    r.range = std::isfinite(l->range) ? std::max(l->range, 0.0f) : 0.0f;
  }

  std::vector<Camera*>& cameras = scratch_->cameras;
  cameras.assign(cameras_.begin(), cameras_.end());
  // Stable, so cameras of equal depth are drawn in the order they were switched on.
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  // Resizing keeps the remaining views and their vectors' storage, so BuildView has to set or
  // clear every field of a view.
  out.views.resize(cameras.size());
  for (std::size_t i = 0; i < cameras.size(); ++i) BuildView(*cameras[i], out, out.views[i]);
}

// Culls the renderers by layer and frustum, then splits them: opaque ones are sorted into
// instanced batches, the others stay single draws ordered by distance. Particles are culled one by
// one and become billboards.
void RenderScene::BuildView(const Camera& camera, RenderList& out, RenderView& view) {
  const Transform& ct = camera.GetTransform();
  view.camera = &camera.Object();
  view.depth = camera.depth;
  view.cullingMask = camera.cullingMask;
  view.view = camera.ViewMatrix();
  view.projection = camera.ProjectionMatrix();
  view.viewProjection = view.projection * view.view;
  const Quat rotation = ct.Rotation();
  view.position = ct.Position();
  view.forward = rotation * Vec3(0, 0, 1);
  view.right = rotation * Vec3(1, 0, 0);
  view.up = rotation * Vec3(0, 1, 0);
  camera.EffectivePlanes(view.fieldOfView, view.nearPlane, view.farPlane);
  view.viewport = camera.PixelViewport();
  view.clear = camera.clearMode;
  view.clearColor = camera.clearMode == ClearMode::Sky ? out.sky : camera.backgroundColor;
  view.instances.clear();
  view.opaque.clear();
  view.transparent.clear();
  view.billboards.clear();

  const Frustum frustum(view.viewProjection);
  std::vector<Scratch::Keyed>& keyed = scratch_->keyed;
  std::vector<RenderInstance>& instances = scratch_->instances;
  keyed.clear();
  instances.clear();
  for (const MeshRenderer* r : renderers_) {
    const Material* material = r->DrawnMaterial();
    const Mesh* mesh = meshes_.Get(r->Mesh());
    if (material == nullptr || mesh == nullptr || !OnLayer(view.cullingMask, r->Object().Layer())) continue;
    const Mat4 model = LocalToWorld(r->GetTransform());
    const Vec3 centre = Vec3(model * Vec4(mesh->boundsCenter, 1));
    if (!frustum.Sees(centre, mesh->boundsRadius * LargestScale(model))) continue;
    const TextureId texture = material->MainTextureId(textures_);
    const Vec2 uvScale = material->MainTextureScale();
    if (material->Mode() == MaterialMode::Opaque) {
      // The key carries an index because `instances` stays in gathering order while the keys are
      // sorted.
      keyed.push_back({static_cast<std::uint32_t>(r->Mesh()), static_cast<std::uint32_t>(texture), uvScale.x, uvScale.y,
                       material->WorldUV(), static_cast<std::uint32_t>(instances.size())});
      instances.push_back({model, material->GetColor()});
      continue;
    }
    RenderTransparentDraw& d = view.transparent.emplace_back();
    d.mesh = r->Mesh();
    d.texture = texture;
    d.uvScale = uvScale;
    d.worldUV = material->WorldUV();
    d.blend = material->Mode() == MaterialMode::Additive ? BlendMode::Additive : BlendMode::Alpha;
    d.instance = {model, material->GetColor()};
    d.distance = glm::length(Vec3(model[3]) - view.position);
  }

  // Sorting brings equal keys together, so comparing with the last batch is enough. Keys A, B, A
  // become A, A, B: one batch with firstInstance 0 and count 2, then one with firstInstance 2 and
  // count 1.
  std::sort(keyed.begin(), keyed.end());
  view.instances.reserve(keyed.size());
  for (const Scratch::Keyed& k : keyed) {
    RenderBatch* batch = view.opaque.empty() ? nullptr : &view.opaque.back();
    if (batch == nullptr || static_cast<std::uint32_t>(batch->mesh) != k.mesh ||
        static_cast<std::uint32_t>(batch->texture) != k.texture || batch->uvScale != Vec2(k.u, k.v) ||
        batch->worldUV != k.worldUV) {
      batch = &view.opaque.emplace_back();
      batch->mesh = static_cast<MeshId>(k.mesh);
      batch->texture = static_cast<TextureId>(k.texture);
      batch->uvScale = {k.u, k.v};
      batch->worldUV = k.worldUV;
      // Taken before the push_back below, so it is the index that the batch's first instance is
      // about to get.
      batch->firstInstance = static_cast<std::uint32_t>(view.instances.size());
    }
    view.instances.push_back(instances[k.instance]);
    ++batch->instanceCount;
  }

  const TextureId defaultParticle = textures_.Find(kParticleTexture);
  for (const ParticleBurst* b : bursts_) {
    if (!OnLayer(view.cullingMask, b->Object().Layer())) continue;
    const float age = b->Age();
    if (b->Finished()) continue;
    const TextureId texture = b->texture.empty() ? defaultParticle : textures_.Find(b->texture);
    // A negative count passes through the cap and simply runs the loop zero times.
    const int count = std::min(b->count, ParticleBurst::kMaxParticles);
    ParticleBurst::Particle p;
    for (int i = 0; i < count; ++i) {
      // The square's corners lie about 0.71 * size from its centre, so taking the size as the
      // radius covers all of it.
      if (!b->ParticleAt(i, age, p) || !frustum.Sees(p.position, p.size)) continue;
      RenderBillboard& bb = view.billboards.emplace_back();
      bb.position = p.position;
      bb.size = p.size;
      bb.color = p.color;
      bb.texture = texture;
      bb.blend = b->blend;
      bb.distance = glm::length(p.position - view.position);
    }
  }

  const auto farFirst = [](const auto& a, const auto& b) { return a.distance > b.distance; };
  // Stable, so draws at equal distance keep their gathering order instead of an arbitrary one.
  std::stable_sort(view.transparent.begin(), view.transparent.end(), farFirst);
  std::stable_sort(view.billboards.begin(), view.billboards.end(), farFirst);
}

}  // namespace engine
