#pragma once
// The desktop window: resizable, with an OpenGL ES 3.0 context made current on the calling
// thread, and full screen on request.
#include <memory>
#include <string>

struct SDL_Window;

namespace platform {

class SdlWindow {
 public:
  // SDL's video must be initialised. Nothing (and why) when there is no display or no GLES 3.0.
  static std::unique_ptr<SdlWindow> Open(const std::string& title, int width, int height, std::string* error);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  SDL_Window* Handle() const { return window_; }
  // In window points (what mouse events use) and in framebuffer pixels (what GL draws).
  void Size(int& width, int& height) const;
  void DrawableSize(int& width, int& height) const;
  bool FullScreen() const { return fullScreen_; }
  void SetFullScreen(bool fullScreen);
  void Swap();

 private:
  SdlWindow(SDL_Window* window, void* context) : window_(window), context_(context) {}
  SDL_Window* window_;
  void* context_;
  bool fullScreen_ = false;
};

}  // namespace platform
