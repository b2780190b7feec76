/*
 * Owns an SDL window together with its OpenGL ES context. Open either returns both, with the
 * context current and ready for drawing, or cleans up what it had made and returns nothing.
 */
#include "platform/sdl/sdl_window.h"

#include <SDL.h>

namespace platform {

std::unique_ptr<SdlWindow> SdlWindow::Open(const std::string& title, int width, int height, std::string* error) {
  // SDL reads these attributes when the window and context are created, so they must be set first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // High density drawing lets the framebuffer have more pixels than the window has points, which
  // is why Size and DrawableSize are separate.
  SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) {
    if (error != nullptr) *error = std::string("no window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr) {
    // The message is taken before the window is destroyed, as a later SDL call may replace it.
    if (error != nullptr) *error = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
    SDL_DestroyWindow(window);
    return nullptr;
  }
  // The swap interval below applies to the current context, so this must come first.
  SDL_GL_MakeCurrent(window, context);
  SDL_GL_SetSwapInterval(0);  // the frame loop paces itself by the game's target frame rate
  return std::unique_ptr<SdlWindow>(new SdlWindow(window, context));
}

SdlWindow::~SdlWindow() {
  // The context goes before the window it was created for.
  SDL_GL_DeleteContext(context_);
  SDL_DestroyWindow(window_);
}

void SdlWindow::Size(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }
void SdlWindow::DrawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }

void SdlWindow::SetFullScreen(bool fullScreen) {
  if (fullScreen == fullScreen_) return;
  // The flag changes only when SDL reports success, so after a failure the same request is tried
  // again.
  if (SDL_SetWindowFullscreen(window_, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullScreen_ = fullScreen;
}

void SdlWindow::Swap() { SDL_GL_SwapWindow(window_); }

}  // namespace platform
