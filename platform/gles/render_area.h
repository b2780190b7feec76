#pragma once
// Where the game's render resolution goes in the window: scaled uniformly to fit, centred, with
// bars on the two sides that are left over. Window pixels count from the top-left (as window
// systems give them); the engine's input positions count from the bottom-left of the render
// resolution.
#include "engine/math/types.h"
#include "platform/gles/pixel_rect.h"

namespace platform {

struct RenderArea {
  int renderWidth = 1;
  int renderHeight = 1;
  PixelRect window;  // the area's rectangle in the window, from the top-left
  float scale = 1;  // window pixels per render pixel
};

// Sizes below one pixel count as one.
RenderArea FitRenderArea(int renderWidth, int renderHeight, int windowWidth, int windowHeight);

// A window point (pixels from the top-left) in render pixels from the bottom-left. Points in the
// bars land outside 0..width and 0..height, like a pointer off the screen.
engine::Vec2 WindowToRender(const RenderArea& area, engine::Vec2 windowPoint);

}  // namespace platform
