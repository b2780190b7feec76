#pragma once
// One frame's draw work, described on the CPU and independent of any graphics API: what a GPU
// renderer draws for the scene (the GUI and canvas draw lists come on top of it). Filled by
// RenderScene::BuildRenderList; a renderer keeps one RenderList and refills it every frame, so
// its storage is reused.
//
// Coordinates and matrices (glm, column-major, so &m[0][0] uploads as is):
// - world space is the engine's: left-handed, x right, y up, z forward;
// - `view` takes world space to the camera's space (also left-handed: x right, y up, z along
//   the camera's forward axis);
// - `projection` takes camera space to OpenGL clip space: x, y and z within -w..w, z = -w on
//   the near plane and +w on the far plane, w = the camera-space z. No axis is mirrored, so
//   front faces stay counter-clockwise on screen (see mesh.h);
// - viewports are pixels of the game's render resolution (`width` x `height`, the engine's
//   Display), from the bottom-left corner, like glViewport; scale them to the window.
// - a model matrix may scale unevenly (map boxes): transform normals by
//   transpose(inverse(mat3(model))).
//
// Drawing order per view: clear, opaque batches (any order, depth test and write on),
// transparent draws in their order (far to near; depth test on, write off), then billboards in
// their order (far to near).
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <vector>

#include "engine/core/handle.h"
#include "engine/math/types.h"
#include "engine/render/render_ids.h"

namespace engine {

using Mat4 = glm::mat4;

// How a view starts: cleared to the scene's sky colour, to the camera's own colour, only its
// depth cleared, or nothing cleared (drawn over the views before it).
enum class ClearMode : std::uint8_t { Sky, SolidColor, DepthOnly, Nothing };

// How a transparent draw or billboard meets what lies behind it.
enum class BlendMode : std::uint8_t { Alpha, Additive };

enum class FogMode : std::uint8_t { Linear, Exponential, ExponentialSquared };

struct FogSettings {
  bool enabled = false;
  FogMode mode = FogMode::Linear;
  Color color{0.5f, 0.5f, 0.5f, 1};
  float start = 0;  // Linear: no fog nearer than this
  float end = 300;  // Linear: full fog from here
  float density = 0.01f;  // Exponential modes
};

struct ViewportPixels {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const ViewportPixels&) const = default;
};

// One mesh drawn once: its placement and colour. The renderer's per-instance data.
struct RenderInstance {
  Mat4 model{1.0f};  // object space to world space
  Color color{1, 1, 1, 1};  // the material's colour, multiplied with the texture
};

// Opaque instances that share mesh, texture and texture tiling: one instanced draw call.
struct RenderBatch {
  MeshId mesh = MeshId::None;
  TextureId texture = TextureId::None;  // None: the colour alone
  Vec2 uvScale{1, 1};  // texture coordinates are multiplied by this (tiling)
  // Texture coordinates from the world position instead of the mesh's: on the axis plane the
  // world normal faces most (x: zy, y: xz, z: xy), times uvScale, so surfaces of any size keep the
  // texture's scale (map boxes).
  bool worldUV = false;
  std::uint32_t firstInstance = 0;  // into RenderView::instances
  std::uint32_t instanceCount = 0;
};

struct RenderTransparentDraw {
  MeshId mesh = MeshId::None;
  TextureId texture = TextureId::None;
  Vec2 uvScale{1, 1};
  bool worldUV = false;  // as in RenderBatch
  BlendMode blend = BlendMode::Alpha;
  RenderInstance instance;
  float distance = 0;  // from the camera to the object's origin, for the far-to-near order
};

// A camera-facing square (particles): its corners are position ± (right ± up) * size / 2 with
// the view's right and up axes.
struct RenderBillboard {
  Vec3 position{0, 0, 0};
  float size = 1;  // world units across
  Color color{1, 1, 1, 1};
  TextureId texture = TextureId::None;  // None: a plain square
  BlendMode blend = BlendMode::Alpha;
  float distance = 0;
};

struct RenderLight {
  enum class Kind : std::uint8_t { Directional, Point };
  Kind kind = Kind::Directional;
  Vec3 position{0, 0, 0};  // point lights
  Vec3 direction{0, 0, 1};  // directional lights: the way the light travels (unit length)
  Color color{1, 1, 1, 1};
  float intensity = 1;
  float range = 10;  // point lights: no light beyond this distance
};

// What one camera sees, in the camera's depth order.
struct RenderView {
  ObjectRef camera;  // the camera's object
  int depth = 0;
  std::uint32_t cullingMask = ~0u;  // layers drawn (already applied to the draws below)
  Mat4 view{1.0f};
  Mat4 projection{1.0f};
  Mat4 viewProjection{1.0f};
  Vec3 position{0, 0, 0};
  Vec3 forward{0, 0, 1};
  Vec3 right{1, 0, 0};
  Vec3 up{0, 1, 0};
  float fieldOfView = 60;  // vertical, degrees
  float nearPlane = 0.3f;
  float farPlane = 1000;
  ViewportPixels viewport;
  ClearMode clear = ClearMode::Sky;
  Color clearColor{0, 0, 0, 1};  // already resolved (the sky's colour for ClearMode::Sky)

  std::vector<RenderInstance> instances;  // the opaque batches' instances, batch by batch
  std::vector<RenderBatch> opaque;
  std::vector<RenderTransparentDraw> transparent;  // far to near
  std::vector<RenderBillboard> billboards;  // far to near
};

struct RenderList {
  int width = 0;  // the render resolution the viewports are in
  int height = 0;
  std::vector<RenderView> views;  // by camera depth, lowest first (drawn first)
  std::vector<RenderLight> lights;  // enabled lights on active objects
  Color ambient{0.2f, 0.2f, 0.2f, 1};  // light every surface gets, colour times intensity
  Color sky{0.3f, 0.45f, 0.65f, 1};
  FogSettings fog;
};

}  // namespace engine
