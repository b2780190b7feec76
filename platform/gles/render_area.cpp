/*
 * Computes the letterboxed rectangle and the inverse mapping for pointer positions, using the same
 * scale for both.
 */
#include "platform/gles/render_area.h"

#include <algorithm>
#include <cmath>

namespace platform {

RenderArea FitRenderArea(int renderWidth, int renderHeight, int windowWidth, int windowHeight) {
  RenderArea area;
  area.renderWidth = std::max(1, renderWidth);
  area.renderHeight = std::max(1, renderHeight);
  const int ww = std::max(1, windowWidth), wh = std::max(1, windowHeight);
  area.scale = std::min(static_cast<float>(ww) / static_cast<float>(area.renderWidth),
                        static_cast<float>(wh) / static_cast<float>(area.renderHeight));
  // A 1920x1080 render in a 1280x1024 window scales by 2/3 to 1280x720, placed at 0, 152. The
  // clamp stops rounding from exceeding the window, so the bars are never negative.
  const int w = std::clamp(static_cast<int>(std::lround(static_cast<float>(area.renderWidth) * area.scale)), 1, ww);
  const int h = std::clamp(static_cast<int>(std::lround(static_cast<float>(area.renderHeight) * area.scale)), 1, wh);
  area.window = {(ww - w) / 2, (wh - h) / 2, w, h};
  return area;
}

engine::Vec2 WindowToRender(const RenderArea& area, engine::Vec2 windowPoint) {
  const float x = (windowPoint.x - static_cast<float>(area.window.x)) / area.scale;
  const float yFromTop = (windowPoint.y - static_cast<float>(area.window.y)) / area.scale;
  // In that example window point 640, 152 becomes 960, 1080: the top edge.
  return {x, static_cast<float>(area.renderHeight) - yFromTop};
}

}  // namespace platform
