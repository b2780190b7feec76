/*
 * Reads a TrueType face through stb_truetype and answers in whole pixels. Load reads a file and
 * passes its bytes to FromMemory, which checks and parses them; Fallback makes a face without any
 * font data. The queries get the metrics of a size from At, which creates them on first use, and
 * advances and kerning are cached as they are asked for. Const methods therefore change shared
 * caches, so threads using the same Font need a lock.
 */
#include "engine/text/font.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_map>

#include "engine/text/sfnt_check.h"
#include "engine/text/stb_truetype_impl.h"
#include "engine/text/text_types.h"
#include "engine/text/utf8.h"

namespace engine {
namespace {

constexpr int kAscii = 128;
// Marks a pair not looked up yet; 0 cannot do that, as it is the usual answer.
constexpr std::int16_t kUnknownKern = std::numeric_limits<std::int16_t>::min();

int Round(float v) { return static_cast<int>(std::lround(v)); }

bool IsControl(char32_t cp) { return cp < 0x20 || cp == 0x7F; }

// Metrics of one size, filled as glyphs are asked for.
struct SizeCache {
  int size = 0;
  float scale = 0;
  LineMetrics line;
  std::array<int, kAscii> ascii{};  // -1: not yet known
  std::unordered_map<char32_t, int> other;
};

}  // namespace

struct Font::Impl {
  std::string name;
  bool fallback = false;
  // `info` points into these bytes, so they must stay unchanged for as long as the face is used.
  std::vector<std::uint8_t> bytes;
  stbtt_fontinfo info{};
  int ascentUnits = 0, descentUnits = 0, lineGapUnits = 0;
  bool hasKerning = false;
  std::array<int, kAscii> asciiGlyph{};
  mutable std::vector<std::unique_ptr<SizeCache>> sizes;
  mutable SizeCache* last = nullptr;
  mutable std::vector<std::int16_t> asciiKern;  // kAscii × kAscii pairs in font units, lazily

  // Gives 0, the missing glyph, for a code point the face does not have. It needs a parsed face,
  // so callers deal with the fallback first.
  int Glyph(char32_t cp) const {
    return cp < kAscii ? asciiGlyph[cp] : stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
  }

  // Finds or creates the cache of a size. The size is normalised first, so all sizes that count as
  // the same share one entry, and `last` spares the search while one size is used repeatedly.
  SizeCache& At(int size) const {
    size = EffectiveFontSize(size);
    if (last != nullptr && last->size == size) return *last;
    // The entries are held by pointer, so a reference returned earlier survives when the list
    // grows.
    for (auto& s : sizes)
      if (s->size == size) return *(last = s.get());
    auto cache = std::make_unique<SizeCache>();
    cache->size = size;
    cache->ascii.fill(-1);
    if (fallback) {
      cache->scale = 1;
      cache->line.ascent = Round(0.8f * static_cast<float>(size));
      cache->line.descent = Round(0.2f * static_cast<float>(size));
    } else {
      cache->scale = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(size));
      cache->line.ascent = Round(static_cast<float>(ascentUnits) * cache->scale);
      // The font file measures the descent upwards, usually as a negative number, hence the sign
      // change. With 2048 units per em at 16 pixels the scale is 1/128, so -483 units become 3.77
      // and round to 4.
      cache->line.descent = Round(static_cast<float>(-descentUnits) * cache->scale);
      cache->line.lineGap = Round(static_cast<float>(lineGapUnits) * cache->scale);
    }
    // Adds the rounded parts, so the line height matches them exactly.
    cache->line.lineHeight = cache->line.ascent + cache->line.descent + cache->line.lineGap;
    sizes.push_back(std::move(cache));
    return *(last = sizes.back().get());
  }

  int ComputeAdvance(char32_t cp, const SizeCache& s) const {
    if (IsControl(cp)) return 0;
    // The fallback has no glyph tables to ask; at size 16 it gives 9.6, rounded to 10.
    if (fallback) return Round(0.6f * static_cast<float>(s.size));
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info, Glyph(cp), &advance, &bearing);
    return Round(static_cast<float>(advance) * s.scale);
  }

  int Advance(char32_t cp, SizeCache& s) const {
    if (cp < kAscii) {
      int& slot = s.ascii[cp];
      if (slot < 0) slot = ComputeAdvance(cp, s);
      return slot;
    }
    auto it = s.other.find(cp);
    if (it == s.other.end()) it = s.other.emplace(cp, ComputeAdvance(cp, s)).first;
    return it->second;
  }

  int KernUnits(char32_t a, char32_t b) const {
    // Also covers the fallback, whose hasKerning stays false, so the library calls below never see
    // its empty `info`.
    if (!hasKerning || IsControl(a) || IsControl(b)) return 0;
    if (a < kAscii && b < kAscii) {
      // Font units do not depend on the size, so one table of 128 × 128 pairs serves every size.
      // It is allocated only when a pair is first asked for.
      if (asciiKern.empty()) asciiKern.assign(kAscii * kAscii, kUnknownKern);
      std::int16_t& slot = asciiKern[a * kAscii + b];
      if (slot == kUnknownKern) slot = static_cast<std::int16_t>(stbtt_GetGlyphKernAdvance(&info, Glyph(a), Glyph(b)));
      return slot;
    }
    return stbtt_GetGlyphKernAdvance(&info, Glyph(a), Glyph(b));
  }
};

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

std::unique_ptr<Font> Font::Load(const std::string& path, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    if (error != nullptr) *error = "cannot open " + path;
    return nullptr;
  }
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 1 << 16> chunk{};
  for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), file)) > 0;)
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
  // fread returns 0 both at the end and on an error, so the flag tells them apart, and it has to
  // be read before fclose.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    if (error != nullptr) *error = "cannot read " + path;
    return nullptr;
  }
  std::string reason;
  auto font = FromMemory(path, std::move(bytes), &reason);
  // FromMemory gives the reason alone; the path is put in front here.
  if (font == nullptr && error != nullptr) *error = path + ": " + reason;
  return font;
}

std::unique_ptr<Font> Font::FromMemory(std::string name, std::vector<std::uint8_t> bytes, std::string* error) {
  if (!text::CheckSfnt(bytes, error)) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->name = std::move(name);
  // The bytes must be in their final place before stbtt_InitFont, which keeps a pointer to them.
  impl->bytes = std::move(bytes);
  const int offset = stbtt_GetFontOffsetForIndex(impl->bytes.data(), 0);
  if (offset < 0 || stbtt_InitFont(&impl->info, impl->bytes.data(), offset) == 0) {
    if (error != nullptr) *error = "the font tables cannot be read";
    return nullptr;
  }
  stbtt_GetFontVMetrics(&impl->info, &impl->ascentUnits, &impl->descentUnits, &impl->lineGapUnits);
  // A face with neither table skips the pair lookups altogether.
  impl->hasKerning = impl->info.kern != 0 || impl->info.gpos != 0;
  for (int c = 0; c < kAscii; ++c) impl->asciiGlyph[static_cast<std::size_t>(c)] = stbtt_FindGlyphIndex(&impl->info, c);
  return std::unique_ptr<Font>(new Font(std::move(impl)));
}

std::unique_ptr<Font> Font::Fallback(std::string name) {
  auto impl = std::make_unique<Impl>();
  impl->name = std::move(name);
  impl->fallback = true;
  return std::unique_ptr<Font>(new Font(std::move(impl)));
}

const std::string& Font::Name() const { return impl_->name; }
bool Font::IsFallback() const { return impl_->fallback; }

bool Font::HasGlyph(char32_t cp) const { return impl_->fallback || impl_->Glyph(cp) != 0; }

LineMetrics Font::Line(int size) const { return impl_->At(size).line; }

int Font::Advance(char32_t cp, int size) const { return impl_->Advance(cp, impl_->At(size)); }

int Font::Kerning(char32_t left, char32_t right, int size) const {
  const int units = impl_->KernUnits(left, right);
  // Units are scaled and rounded for each pair: -150 units at a scale of 1/128 are -1.17, so the
  // pair moves 1 pixel closer.
  return units == 0 ? 0 : Round(static_cast<float>(units) * impl_->At(size).scale);
}

// Each advance and kerning value is rounded before it is added, so the width equals the sum of
// what Advance and Kerning return. The fallback at size 20 measures "ab" as 12 + 12 = 24.
int Font::MeasureWidth(std::string_view text, int size) const {
  SizeCache& s = impl_->At(size);
  int width = 0;
  // 0 means there is no left neighbour yet.
  char32_t previous = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t cp = utf8::Next(text, pos);
    if (previous != 0) {
      const int units = impl_->KernUnits(previous, cp);
      if (units != 0) width += Round(static_cast<float>(units) * s.scale);
    }
    width += impl_->Advance(cp, s);
    previous = cp;
  }
  return width;
}

GlyphBitmap Font::Rasterize(char32_t cp, int size) const {
  GlyphBitmap out;
  // These have nothing to draw and give an empty bitmap, though a space still has an advance.
  if (IsControl(cp) || cp == U' ') return out;
  SizeCache& s = impl_->At(size);
  if (impl_->fallback) {
    // A hollow box as wide as the advance and as tall as the ascent.
    out.width = impl_->Advance(cp, s);
    // At size 20 the box is 12 wide and 16 high. With `top` equal to the height, its last row sits
    // just above the baseline.
    out.height = s.line.ascent;
    out.top = s.line.ascent;
    out.coverage.assign(static_cast<std::size_t>(out.width * out.height), 0);
    for (int y = 0; y < out.height; ++y)
      for (int x = 0; x < out.width; ++x)
        if (x == 0 || y == 0 || x == out.width - 1 || y == out.height - 1)
          out.coverage[static_cast<std::size_t>(y * out.width + x)] = 255;
    return out;
  }
  const int glyph = impl_->Glyph(cp);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(&impl_->info, glyph, s.scale, s.scale, &x0, &y0, &x1, &y1);
  // A glyph without an outline has an empty box and gives an empty bitmap.
  if (x1 <= x0 || y1 <= y0) return out;
  out.width = x1 - x0;
  out.height = y1 - y0;
  out.left = x0;
  // The box measures y downwards from the baseline, so a first row at y0 = -14 gives a top of 14.
  out.top = -y0;
  out.coverage.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0);
  stbtt_MakeGlyphBitmap(&impl_->info, out.coverage.data(), out.width, out.height, out.width, s.scale, s.scale, glyph);
  return out;
}

}  // namespace engine
