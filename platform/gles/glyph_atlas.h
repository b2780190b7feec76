#pragma once
// The glyphs of one font face at one size, rasterised by the engine's own fonts on first use
// and packed into one single-channel coverage texture (rows from the top).
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/gles/pixel_rect.h"
#include "platform/gles/shelf_packer.h"

namespace engine {
class Font;
}

namespace platform {

struct AtlasGlyph {
  PixelRect rect;  // in the atlas; empty for a glyph with no pixels (a space)
  int left = 0;  // from the pen position to the first column
  int top = 0;  // from the baseline up to the first row
};

class GlyphAtlas {
 public:
  GlyphAtlas(const engine::Font& font, int size);
  const engine::Font& Font() const { return *font_; }
  int Size() const { return size_; }
  int Width() const { return packer_.Width(); }
  int Height() const { return packer_.Height(); }

  // The glyph, rasterised now if it is new; nullptr when the atlas is full.
  const AtlasGlyph* Glyph(char32_t cp);
  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
  // True once after every change: the GPU copy must be refreshed.
  bool TakeChanged();

 private:
  const engine::Font* font_;
  int size_;
  ShelfPacker packer_;
  std::vector<std::uint8_t> pixels_;
  std::unordered_map<char32_t, AtlasGlyph> glyphs_;
  bool changed_ = true;
};

}  // namespace platform
