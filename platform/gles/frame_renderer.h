#pragma once
// One frame of an engine instance in the window: the game's render resolution fitted into the
// window (black bars where the shapes differ), the scene, then the canvas and the GUI on top.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/render/render_list.h"
#include "platform/gles/render_area.h"

namespace engine {
class Engine;
}

namespace platform {

class ImageAtlas;
class SceneRenderer;
class UiMeshBuilder;
class UiRenderer;

struct FrameStats {
  int drawCalls = 0;
  int sceneDrawCalls = 0;
  std::size_t uiVertices = 0;
};

class FrameRenderer {
 public:
  explicit FrameRenderer(engine::Engine& engine);
  ~FrameRenderer();
  FrameRenderer(const FrameRenderer&) = delete;
  FrameRenderer& operator=(const FrameRenderer&) = delete;

  // Needs the GL context current; false (and why) when a shader does not build.
  bool Init(std::string* error);
  // An image the GUI and canvas name (skin backgrounds, map previews); false when it does not
  // fit or its pixels do not match its size.
  bool AddImage(std::string name, int width, int height, std::span<const std::uint8_t> rgba);

  // Draws into the current framebuffer of `drawableWidth` x `drawableHeight` pixels.
  void Render(int drawableWidth, int drawableHeight);
  const RenderArea& Area() const { return area_; }
  const FrameStats& Stats() const { return stats_; }

 private:
  engine::Engine& engine_;
  std::unique_ptr<ImageAtlas> images_;
  std::unique_ptr<UiMeshBuilder> ui_;
  std::unique_ptr<UiRenderer> uiRenderer_;
  std::unique_ptr<SceneRenderer> scene_;
  engine::RenderList list_;
  RenderArea area_;
  FrameStats stats_;
};

}  // namespace platform
