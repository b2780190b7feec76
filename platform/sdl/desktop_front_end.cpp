/*
 * Connects the engine to an SDL window, input, sound and the GLES renderer. Open brings the parts
 * up in order of dependence and returns null if the display or renderer fails. After that the
 * caller repeats PumpEvents, which feeds input to the engine, and Present, which applies what the
 * engine asked of the display, renders and swaps. The engine and the log are held by reference and
 * must outlive this object.
 */
#include "platform/sdl/desktop_front_end.h"

#include <SDL.h>

#include <ostream>

#include "engine/audio/audio_system.h"
#include "engine/audio/headless_audio_backend.h"
#include "engine/core/engine.h"
#include "platform/gles/frame_renderer.h"
#include "platform/gles/screenshot.h"
#include "platform/sdl/sdl_audio_backend.h"
#include "platform/sdl/sdl_events.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/url_opener.h"

namespace platform {

DesktopFrontEnd::DesktopFrontEnd(engine::Engine& engine, std::ostream& log)
    : engine_(engine), log_(log), events_(std::make_unique<SdlEvents>()), urls_(std::make_unique<UrlOpener>()) {}

std::unique_ptr<DesktopFrontEnd> DesktopFrontEnd::Open(engine::Engine& engine, const DesktopOptions& options,
                                                       std::ostream& log, std::string* error) {
  std::unique_ptr<DesktopFrontEnd> self(new DesktopFrontEnd(engine, log));
  // Real touches stay touches and the mouse stays the pointer; neither is copied as the other.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error != nullptr) *error = std::string("no display: ") + SDL_GetError();
    return nullptr;
  }
  // Set only after SDL has started, so that an early return lets the destructor undo just what was
  // begun.
  self->videoUp_ = true;
  self->window_ = SdlWindow::Open(options.title, options.width, options.height, error);
  if (!self->window_) return nullptr;
  self->renderer_ = std::make_unique<FrameRenderer>(engine);
  if (!self->renderer_->Init(error)) return nullptr;
  SDL_StartTextInput();

  // Sound is optional: a failure is logged and the window opens anyway.
  if (options.sound) {
    std::string why;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      log << "skarnhold: no sound: " << SDL_GetError() << '\n';
    } else {
      // Set before the device is opened, so the subsystem is shut down even when no backend could
      // be made.
      self->audioUp_ = true;
      if (auto backend = SdlAudioBackend::Open(&why)) {
        engine.Get<engine::AudioSystem>().SetBackend(std::move(backend));
      } else {
        log << "skarnhold: no sound: " << why << '\n';
      }
    }
  }
  return self;
}

DesktopFrontEnd::~DesktopFrontEnd() {
  // The engine outlives the front end: it gets its headless audio back before the device goes.
  if (audioUp_) {
    engine_.Get<engine::AudioSystem>().SetBackend(std::make_unique<engine::HeadlessAudioBackend>());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  // The renderer goes before the window, as releasing GL objects needs the context to still exist.
  renderer_.reset();
  window_.reset();
  if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool DesktopFrontEnd::AddImage(std::string name, int width, int height, std::span<const std::uint8_t> rgba) {
  return renderer_->AddImage(std::move(name), width, height, rgba);
}

WindowGeometry DesktopFrontEnd::Geometry() const {
  WindowGeometry g;
  window_->Size(g.width, g.height);
  window_->DrawableSize(g.drawableWidth, g.drawableHeight);
  const engine::Display& display = engine_.GetDisplay();
  g.area = FitRenderArea(display.Width(), display.Height(), g.drawableWidth, g.drawableHeight);
  return g;
}

bool DesktopFrontEnd::PumpEvents() {
  // Measured once, so all events of this pump are mapped with the same geometry.
  const WindowGeometry geometry = Geometry();
  bool open = true;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    switch (events_->Handle(event, engine_.GetInput(), geometry)) {
      // The loop still drains the queue after a quit; only the return value tells the caller to
      // stop.
      case WindowAction::Quit: open = false; break;
      case WindowAction::ToggleFullScreen: {
        engine::Display& display = engine_.GetDisplay();
        // Changes only the engine's display state; the window follows at the next
        // ApplyDisplayRequests.
        display.SetResolution(display.Width(), display.Height(), !display.FullScreen());
        break;
      }
      case WindowAction::None: break;
    }
  }
  return open;
}

void DesktopFrontEnd::ApplyDisplayRequests() {
  engine::Display& display = engine_.GetDisplay();
  window_->SetFullScreen(display.FullScreen());
  // SDL is called only when the wish differs from the last one applied.
  if (display.PointerLocked() != pointerLocked_) {
    pointerLocked_ = display.PointerLocked();
    SDL_SetRelativeMouseMode(pointerLocked_ ? SDL_TRUE : SDL_FALSE);
  }
  if (display.PointerVisible() != pointerVisible_) {
    pointerVisible_ = display.PointerVisible();
    SDL_ShowCursor(pointerVisible_ ? SDL_ENABLE : SDL_DISABLE);
  }
  const auto& urls = display.OpenedUrls();
  // The index persists between frames, so each URL is tried once; a failure is logged and not
  // retried.
  for (; urlsHandled_ < urls.size(); ++urlsHandled_) {
    std::string why;
    if (!urls_->Open(urls[urlsHandled_], &why)) log_ << "skarnhold: " << why << '\n';
  }
  urls_->Reap();
}

void DesktopFrontEnd::Present() {
  // Comes first so that the size read below is taken after any full-screen switch.
  ApplyDisplayRequests();
  int w = 0, h = 0;
  window_->DrawableSize(w, h);
  renderer_->Render(w, h);
  window_->Swap();
}

bool DesktopFrontEnd::Screenshot(const std::string& path, std::string* error) {
  int w = 0, h = 0;
  window_->DrawableSize(w, h);
  // Rendered afresh and read before any swap, because the back buffer's contents are undefined
  // after one.
  renderer_->Render(w, h);
  return WriteScreenshot(path, w, h, error);
}

}  // namespace platform
