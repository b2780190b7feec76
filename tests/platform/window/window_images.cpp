/*
 * Turns what a run of the client leaves behind, a PNG screenshot and a trace with one data record
 * per line, into values a test can compare. Pixels are read through Image::At, and the rectangle
 * measures share one clipped walk over them. Trace lines are parsed once and then searched for
 * controls and resolutions, where the last matching entry wins. RenderToWindow joins the two
 * halves, since controls are traced in render pixels but screenshots and clicks use window pixels.
 */
#include "tests/platform/window/window_images.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace window_test {

// Coordinates outside the image give the nearest edge pixel. The image must not be empty: clamping
// to an upper bound of -1 is undefined.
engine::Vec3 Image::At(int x, int y) const {
  x = std::clamp(x, 0, width - 1);
  y = std::clamp(y, 0, height - 1);
  const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

std::optional<Image> LoadPng(const std::string& path) {
  int w = 0, h = 0, channels = 0;
  // The final 3 makes stb convert to RGB whatever the file holds; `channels` receives the file's
  // own count and is not used.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 3);
  if (data == nullptr) return std::nullopt;
  Image image{w, h, std::vector<std::uint8_t>(data, data + static_cast<std::size_t>(w) * h * 3)};
  stbi_image_free(data);
  return image;
}

bool Near(engine::Vec3 a, engine::Vec3 b, float tolerance) {
  return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance && std::abs(a.z - b.z) <= tolerance;
}

// The result is not rounded, so 0.13 becomes 33.15; comparisons with stored bytes need a
// tolerance.
engine::Vec3 Bytes(engine::Color c) { return {c.r * 255.0f, c.g * 255.0f, c.b * 255.0f}; }

namespace {

// Calls `visit` with every pixel of the rectangle, clipped to the image; the number visited.
template <class Visit>
int EachPixel(const Image& image, engine::Vec2 from, engine::Vec2 to, Visit visit) {
  // Corners are cut to whole pixels and the far edges are left out. A rectangle wholly outside the
  // image gives an empty range and no visits.
  const int x0 = std::max(0, static_cast<int>(from.x)), x1 = std::min(image.width, static_cast<int>(to.x));
  const int y0 = std::max(0, static_cast<int>(from.y)), y1 = std::min(image.height, static_cast<int>(to.y));
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x, ++n) visit(image.At(x, y));
  }
  return n;
}

}  // namespace

engine::Vec3 MedianColour(const Image& image, engine::Vec2 from, engine::Vec2 to) {
  std::vector<float> channels[3];
  EachPixel(image, from, to, [&](engine::Vec3 c) {
    channels[0].push_back(c.x);
    channels[1].push_back(c.y);
    channels[2].push_back(c.z);
  });
  float median[3] = {};
  for (int i = 0; i < 3; ++i) {
    std::vector<float>& v = channels[i];
    // No pixel was visited. -1 lies outside 0..255, so it cannot be mistaken for a measured
    // colour.
    if (v.empty()) return {-1, -1, -1};
    // Only the middle element has to be in place, so a full sort is not needed. With an even count
    // this takes the upper middle: index 2 of 4.
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    median[i] = v[v.size() / 2];
  }
  return {median[0], median[1], median[2]};
}

float ShareNear(const Image& image, engine::Vec2 from, engine::Vec2 to, engine::Vec3 colour, float tolerance) {
  int near = 0;
  const int n = EachPixel(image, from, to, [&](engine::Vec3 c) { near += Near(c, colour, tolerance) ? 1 : 0; });
  return n == 0 ? 0.0f : static_cast<float>(near) / static_cast<float>(n);
}

std::vector<engine::Data> ReadTrace(const std::string& path) {
  // A file that does not exist yet reads as no lines, so callers can poll while the client starts.
  std::ifstream in(path);
  std::vector<engine::Data> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (auto d = engine::Data::Parse(line)) lines.push_back(std::move(*d));  // a line being written is skipped
  }
  return lines;
}

namespace {
std::string Str(const engine::Data& d, const char* key) {
  const engine::Data* v = d.Find(key);
  return v != nullptr && v->IsString() ? v->AsString() : std::string();
}
}  // namespace

std::vector<Control> ControlsShowing(const std::vector<engine::Data>& trace, const std::string& label) {
  std::vector<Control> found;
  for (const engine::Data& line : trace) {
    if (Str(line, "type") != "gui" || line.Find("controls") == nullptr) continue;
    std::vector<Control> controls;
    bool shows = false;
    for (const engine::Data& c : line.Find("controls")->AsList()) {
      const engine::Data* r = c.Find("rect");
      // A control without a four-number rectangle is passed over before its text is compared, so
      // it cannot make the entry match.
      if (r == nullptr || r->AsList().size() != 4) continue;
      const auto& v = r->AsList();
      controls.push_back({Str(c, "kind"),
                          Str(c, "text"),
                          {static_cast<float>(v[0].AsNumber()), static_cast<float>(v[1].AsNumber()),
                           static_cast<float>(v[2].AsNumber()), static_cast<float>(v[3].AsNumber())}});
      shows = shows || controls.back().text == label;
    }
    // The whole list is replaced, not merged, so the controls returned were all on screen
    // together.
    if (shows) found = std::move(controls);
  }
  return found;
}

// The result points into the caller's vector, so that must outlive it and stay unchanged. The
// first control with the text wins.
const Control* Find(const std::vector<Control>& controls, const std::string& text) {
  for (const Control& c : controls) {
    if (c.text == text) return &c;
  }
  return nullptr;
}

void LastResolution(const std::vector<engine::Data>& trace, int& width, int& height) {
  width = height = 0;
  for (const engine::Data& line : trace) {
    if (Str(line, "type") != "display") continue;
    // A display line must carry both width and height, as neither lookup is checked.
    width = static_cast<int>(line.Find("width")->AsNumber());
    height = static_cast<int>(line.Find("height")->AsNumber());
  }
}

engine::Vec2 RenderToWindow(engine::Vec2 p, int renderW, int renderH, int windowW, int windowH) {
  // The smaller ratio lets both sides fit. For 640x480 in 1280x720 the ratios are 2 and 1.5, so
  // the area is 960 wide, offsetX is 160 and the point 0,0 lands at 160,0.
  const float scale = std::min(static_cast<float>(windowW) / static_cast<float>(renderW),
                               static_cast<float>(windowH) / static_cast<float>(renderH));
  const float offsetX = (static_cast<float>(windowW) - static_cast<float>(renderW) * scale) / 2;
  const float offsetY = (static_cast<float>(windowH) - static_cast<float>(renderH) * scale) / 2;
  return {offsetX + p.x * scale, offsetY + p.y * scale};
}

}  // namespace window_test
