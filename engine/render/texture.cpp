/*
 * Converts between float colours and the RGBA bytes of a picture. Pixel and SetPixel share one
 * bounds check, which also refuses a buffer of the wrong size, and Fill writes through SetPixel.
 * None of them changes version.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// Clamping first keeps the result within a byte; 0.5 gives 127.5, which rounds to 128.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

// A negative size becomes 0, which leaves a texture that is not Valid. The buffer uses the clamped
// members, so they must stay declared before rgba.
Texture::Texture(std::string textureName, int w, int h)
    : name(std::move(textureName)),
      width(std::max(w, 0)),
      height(std::max(h, 0)),
      rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0) {}

Color Texture::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height || !Valid()) return Color::Clear();
  // With width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
}

void Texture::SetPixel(int x, int y, const Color& c) {
  if (x < 0 || y < 0 || x >= width || y >= height || !Valid()) return;
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  rgba[i] = Byte(c.r);
  rgba[i + 1] = Byte(c.g);
  rgba[i + 2] = Byte(c.b);
  rgba[i + 3] = Byte(c.a);
}

void Texture::Fill(const Color& c) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) SetPixel(x, y, c);
}

}  // namespace engine
