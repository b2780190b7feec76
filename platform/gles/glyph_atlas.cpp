/*
 * Keeps a CPU-side coverage image and a map from code point to its place there. Glyph answers from
 * the map or rasterises, packs and copies the bitmap, then raises the flag that TakeChanged reads
 * and clears. The font is held by pointer and must outlive the atlas.
 */
#include "platform/gles/glyph_atlas.h"

#include <algorithm>
#include <utility>

#include "engine/text/font.h"

namespace platform {
namespace {

// Room for a few hundred glyphs of the size: the Latin letters, digits and punctuation with
// plenty to spare, in a power-of-two square.
int AtlasSide(int size) {
  // Size 32 gives a cell of 50: side 512 holds 10 * 10 = 100 cells, too few, and 1024 holds 20 *
  // 20 = 400.
  const int cell = size + size / 2 + 2;
  int side = 256;
  while (side < 2048 && (side / cell) * (side / cell) < 256) side *= 2;
  return side;
}

}  // namespace

GlyphAtlas::GlyphAtlas(const engine::Font& font, int size)
    : font_(&font),
      size_(size),
      packer_(AtlasSide(size), AtlasSide(size)),
      pixels_(static_cast<std::size_t>(packer_.Width()) * packer_.Height(), 0) {}

const AtlasGlyph* GlyphAtlas::Glyph(char32_t cp) {
  if (const auto it = glyphs_.find(cp); it != glyphs_.end()) return &it->second;
  const engine::GlyphBitmap bitmap = font_->Rasterize(cp, size_);
  AtlasGlyph glyph{{}, bitmap.left, bitmap.top};
  const bool hasPixels = bitmap.width > 0 && bitmap.height > 0 &&
                         bitmap.coverage.size() == static_cast<std::size_t>(bitmap.width) * bitmap.height;
  if (hasPixels) {
    const std::optional<PixelRect> at = packer_.Place(bitmap.width, bitmap.height);
    // A full atlas stores no entry, so the same code point is rasterised again on the next
    // request.
    if (!at) return nullptr;
    glyph.rect = *at;
    for (int y = 0; y < bitmap.height; ++y) {
      std::copy_n(bitmap.coverage.begin() + static_cast<std::ptrdiff_t>(y) * bitmap.width, bitmap.width,
                  pixels_.begin() + (static_cast<std::ptrdiff_t>(at->y) + y) * packer_.Width() + at->x);
    }
    changed_ = true;
  }
  return &glyphs_.emplace(cp, glyph).first->second;
}

bool GlyphAtlas::TakeChanged() { return std::exchange(changed_, false); }

}  // namespace platform
