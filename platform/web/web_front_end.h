#pragma once
// An engine instance on a web page: a WebGL2 context on the page's canvas drawn by the GLES
// renderer, the page's touches, mouse and keys into the engine's input (each event taken from
// the page, so it neither scrolls nor zooms), the display's size following the canvas.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace engine {
class Engine;
}

namespace platform {

class FrameRenderer;

class WebFrontEnd {
 public:
  // `canvas` is the canvas element's selector ("#canvas"). Nothing (and why) when the page
  // gives no WebGL2 context or a shader does not build.
  static std::unique_ptr<WebFrontEnd> Open(engine::Engine& engine, const std::string& canvas, std::string* error);
  ~WebFrontEnd();
  WebFrontEnd(const WebFrontEnd&) = delete;
  WebFrontEnd& operator=(const WebFrontEnd&) = delete;

  bool AddImage(std::string name, int width, int height, std::span<const std::uint8_t> rgba);
  // After a frame: the canvas sized to the page, the frame drawn (the browser shows it when the
  // animation callback returns).
  void Present();
  const FrameRenderer& Renderer() const { return *renderer_; }
  // A point of the render resolution (pixels from the top-left) on the page (CSS pixels from
  // the canvas's top-left), where a touch reaches it.
  void RenderToPage(float x, float y, double& pageX, double& pageY) const;

  struct Events;

 private:
  explicit WebFrontEnd(engine::Engine& engine, std::string canvas);

  engine::Engine& engine_;
  std::string canvas_;
  std::intptr_t context_ = 0;
  std::unique_ptr<FrameRenderer> renderer_;
  std::unique_ptr<Events> events_;
};

}  // namespace platform
