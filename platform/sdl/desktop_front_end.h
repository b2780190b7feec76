#pragma once
// An engine instance in a desktop window: SDL's events into its input each frame, its display
// requests carried out (full screen, pointer lock and visibility, web pages; the frame driver
// keeps its target frame rate), its frame drawn by the GLES renderer, its sound through an SDL
// audio device.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>

namespace engine {
class Engine;
}

namespace platform {

class FrameRenderer;
class SdlEvents;
class SdlWindow;
class UrlOpener;
struct WindowGeometry;

struct DesktopOptions {
  std::string title = "Skarnhold";
  int width = 1280;
  int height = 720;
  bool sound = true;
};

class DesktopFrontEnd {
 public:
  // Nothing (and why) when there is no display or no GLES 3.0; a missing audio device only
  // leaves the engine's headless audio in place, with a line on `log`.
  static std::unique_ptr<DesktopFrontEnd> Open(engine::Engine& engine, const DesktopOptions& options, std::ostream& log,
                                               std::string* error);
  ~DesktopFrontEnd();
  DesktopFrontEnd(const DesktopFrontEnd&) = delete;
  DesktopFrontEnd& operator=(const DesktopFrontEnd&) = delete;

  bool AddImage(std::string name, int width, int height, std::span<const std::uint8_t> rgba);
  // Before a frame: the window's events into the engine's input. False once the window closes.
  bool PumpEvents();
  // After a frame: display requests carried out, the frame drawn and shown.
  void Present();
  // Draws the last frame again and writes it as a PNG.
  bool Screenshot(const std::string& path, std::string* error);
  const FrameRenderer& Renderer() const { return *renderer_; }

 private:
  DesktopFrontEnd(engine::Engine& engine, std::ostream& log);
  WindowGeometry Geometry() const;
  void ApplyDisplayRequests();

  engine::Engine& engine_;
  std::ostream& log_;
  std::unique_ptr<SdlWindow> window_;
  std::unique_ptr<FrameRenderer> renderer_;
  std::unique_ptr<SdlEvents> events_;
  std::unique_ptr<UrlOpener> urls_;
  std::size_t urlsHandled_ = 0;
  bool pointerLocked_ = false;
  bool pointerVisible_ = true;
  bool videoUp_ = false, audioUp_ = false;
};

}  // namespace platform
