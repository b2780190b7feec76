#pragma once
// SDL's events into the engine's input: the mouse as the pointer, real touches as touches, the
// keyboard and typed text, positions turned into render pixels from the bottom-left.
#include "platform/gles/render_area.h"
#include "platform/sdl/input_mapping.h"

union SDL_Event;

namespace engine {
class Input;
}

namespace platform {

// What the window itself must do about an event.
enum class WindowAction { None, Quit, ToggleFullScreen };

// The window in points and in pixels, and where the render area sits in those pixels.
struct WindowGeometry {
  int width = 1, height = 1;  // points
  int drawableWidth = 1, drawableHeight = 1;  // pixels
  RenderArea area;
};

class SdlEvents {
 public:
  WindowAction Handle(const SDL_Event& event, engine::Input& input, const WindowGeometry& geometry);

 private:
  FingerIds fingers_;
};

}  // namespace platform
