#pragma once
// Screenshots and traces of the windowed client, for the window tests.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/data.h"
#include "engine/math/types.h"

namespace window_test {

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  // 0..255 per channel.
  engine::Vec3 At(int x, int y) const;
};
std::optional<Image> LoadPng(const std::string& path);

// Whether two colours differ by at most `tolerance` in every channel (0..255).
bool Near(engine::Vec3 a, engine::Vec3 b, float tolerance);
engine::Vec3 Bytes(engine::Color c);

// Per channel, the median over the window rectangle [from, to) (clipped to the image).
engine::Vec3 MedianColour(const Image& image, engine::Vec2 from, engine::Vec2 to);
// The share (0..1) of the rectangle's pixels within `tolerance` of `colour`.
float ShareNear(const Image& image, engine::Vec2 from, engine::Vec2 to, engine::Vec3 colour, float tolerance);

std::vector<engine::Data> ReadTrace(const std::string& path);

struct Control {
  std::string kind, text;
  engine::Rect rect;  // render pixels from the top-left
};
// The controls of the last GUI entry that shows `label`; empty when none does.
std::vector<Control> ControlsShowing(const std::vector<engine::Data>& trace, const std::string& label);
const Control* Find(const std::vector<Control>& controls, const std::string& text);
// The last render resolution the trace gives; 0 x 0 without one.
void LastResolution(const std::vector<engine::Data>& trace, int& width, int& height);

// A point of the render resolution (top-left) in the window, where the render area is scaled
// uniformly to fit and centred.
engine::Vec2 RenderToWindow(engine::Vec2 p, int renderW, int renderH, int windowW, int windowH);

}  // namespace window_test
