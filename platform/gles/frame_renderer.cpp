/*
 * Draws one frame in layers: it clears the window, draws the scene into the fitted area, then
 * builds one mesh from canvas and GUI and draws it on top. Init must run before the first Render,
 * with the GL context current. The scene, canvas and GUI are looked up anew each frame, and an
 * engine without one of them just skips that layer.
 */
#include "platform/gles/frame_renderer.h"

#include "engine/canvas/canvas_system.h"
#include "engine/core/engine.h"
#include "engine/gui/gui.h"
#include "engine/render/render_scene.h"
#include "engine/text/fonts.h"
#include "platform/gles/gl.h"
#include "platform/gles/image_atlas.h"
#include "platform/gles/scene_renderer.h"
#include "platform/gles/ui_mesh_builder.h"
#include "platform/gles/ui_renderer.h"

namespace platform {

// The mesh builder takes a reference to the atlas, so images_ must stay declared before ui_.
FrameRenderer::FrameRenderer(engine::Engine& engine)
    : engine_(engine),
      images_(std::make_unique<ImageAtlas>()),
      ui_(std::make_unique<UiMeshBuilder>(engine.Get<engine::Fonts>(), *images_)),
      uiRenderer_(std::make_unique<UiRenderer>()),
      scene_(std::make_unique<SceneRenderer>()) {}

FrameRenderer::~FrameRenderer() = default;

// Stops at the first failure, so the scene renderer is not set up when the UI one fails.
bool FrameRenderer::Init(std::string* error) { return uiRenderer_->Init(error) && scene_->Init(error); }

bool FrameRenderer::AddImage(std::string name, int width, int height, std::span<const std::uint8_t> rgba) {
  return images_->Add(std::move(name), width, height, rgba);
}

void FrameRenderer::Render(int drawableWidth, int drawableHeight) {
  const engine::Display& display = engine_.GetDisplay();
  area_ = FitRenderArea(display.Width(), display.Height(), drawableWidth, drawableHeight);
  // The draw calls are added up below, so they must start at zero each frame.
  stats_ = {};

  // Covers the whole window, so the clear also blackens the bars outside the fitted area.
  glViewport(0, 0, drawableWidth, drawableHeight);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (auto* scene = engine_.Find<engine::RenderScene>()) {
    scene->BuildRenderList(list_);
    scene_->Draw(list_, scene->Meshes(), scene->Textures(), area_, drawableHeight);
    stats_.sceneDrawCalls = scene_->DrawCalls();
    stats_.drawCalls += scene_->DrawCalls();
  }
  // GL counts viewports from the bottom-left of the window.
  glViewport(area_.window.x, drawableHeight - area_.window.y - area_.window.height, area_.window.width,
             area_.window.height);

  ui_->Begin();
  // Added before the GUI, so that the GUI covers the canvas where they overlap.
  if (auto* canvas = engine_.Find<engine::CanvasSystem>()) ui_->AddCanvas(canvas->DrawList(), area_.renderHeight);
  if (auto* gui = engine_.Find<engine::Gui>()) ui_->AddGui(gui->LastDrawList());
  uiRenderer_->Draw(ui_->Mesh(), *images_, area_.renderWidth, area_.renderHeight);
  stats_.drawCalls += uiRenderer_->DrawCalls();
  stats_.uiVertices = ui_->Mesh().vertices.size();
}

}  // namespace platform
