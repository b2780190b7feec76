#pragma once
// A picture in memory: 8-bit RGBA, rows stored from the top, as image files and our own
// generators produce them. Textures are shared by name through the TextureLibrary.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/types.h"

namespace engine {

enum class TextureWrap : std::uint8_t { Clamp, Repeat };
enum class TextureFilter : std::uint8_t { Linear, Nearest };

struct Texture {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
  TextureWrap wrap = TextureWrap::Clamp;
  TextureFilter filter = TextureFilter::Linear;
  // Bumped whenever the library replaces the pixels: a renderer uploads again.
  unsigned version = 1;

  Texture() = default;
  // Transparent black pixels.
  Texture(std::string textureName, int w, int h);
  // Out-of-range pixels read as transparent black and are not written.
  Color Pixel(int x, int y) const;
  void SetPixel(int x, int y, const Color& c);
  void Fill(const Color& c);
  bool Valid() const { return width > 0 && height > 0 && rgba.size() == static_cast<std::size_t>(width) * height * 4; }
};

}  // namespace engine
