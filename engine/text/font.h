#pragma once
// One font face: metrics and glyph bitmaps at whole-pixel sizes.
//
// Sizes are pixels per em. At each size the advance of every glyph and every kerning value is
// rounded to whole pixels and cached, so text measures the same in a headless run and in a
// window, and a line of text is the sum of its glyphs.
//
// A face that cannot be loaded is replaced by the fallback: every code point advances
// round(0.6 × size) pixels (a line break and other control characters advance 0), the ascent is
// round(0.8 × size), the descent round(0.2 × size), and there is no kerning.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Vertical metrics in pixels. The descent is measured downwards (positive).
struct LineMetrics {
  int ascent = 0;
  int descent = 0;
  int lineGap = 0;
  int lineHeight = 0;  // ascent + descent + lineGap: the distance between two baselines
};

// A glyph's coverage, one byte per pixel, rows top to bottom. `left` is the offset of the first
// column from the pen position, `top` the height of the first row above the baseline.
struct GlyphBitmap {
  int width = 0;
  int height = 0;
  int left = 0;
  int top = 0;
  std::vector<std::uint8_t> coverage;
};

class Font {
 public:
  // Loads a TrueType face from a file. On failure returns nullptr and says why in `error`.
  static std::unique_ptr<Font> Load(const std::string& path, std::string* error);
  static std::unique_ptr<Font> FromMemory(std::string name, std::vector<std::uint8_t> bytes, std::string* error);
  static std::unique_ptr<Font> Fallback(std::string name);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& Name() const;
  bool IsFallback() const;
  // Whether the face has an outline for `cp` (the fallback claims every code point).
  bool HasGlyph(char32_t cp) const;

  // Sizes below 1 count as the default size, above kMaxFontSize as kMaxFontSize.
  LineMetrics Line(int size) const;
  int Advance(char32_t cp, int size) const;
  int Kerning(char32_t left, char32_t right, int size) const;
  // Width of one line of UTF-8 text: the advances plus the kerning between neighbours.
  int MeasureWidth(std::string_view utf8, int size) const;
  GlyphBitmap Rasterize(char32_t cp, int size) const;

 private:
  struct Impl;
  explicit Font(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
