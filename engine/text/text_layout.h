#pragma once
// Line breaking and placement of text in a box. The GUI, the canvas and any renderer lay text
// out with these functions, so every one of them breaks and places it the same way.
//
// Breaking: a '\n' always ends a line. With wrapping on, a line that would grow wider than the
// box breaks after its last space; a word wider than the box breaks between characters. Spaces
// at the end of a line hang past the box and do not count toward its width.
// Placement: coordinates from the box's top-left corner, y down; every line is
// max(line heights of its fonts) × lineSpacing tall; alignment offsets are whole pixels
// (rounded down).
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/text/text_types.h"

namespace engine {

class Font;

struct TextExtent {
  int width = 0;  // the widest line
  int lines = 1;
};

// Explicit line breaks only.
TextExtent MeasureLines(const Font& font, int size, std::string_view text);

// A piece of text in one face and size.
struct TextSpan {
  std::string_view text;
  const Font* font = nullptr;
  int size = 0;
};

struct LaidGlyph {
  char32_t cp = 0;
  std::uint32_t span = 0;  // index into the spans
  std::uint32_t byte = 0;  // offset in its span's text
  float x = 0;  // pen position from the box's left edge
  int advance = 0;  // including the kerning toward the next glyph of the same span
};

struct LaidLine {
  std::uint32_t firstGlyph = 0;
  std::uint32_t glyphCount = 0;  // without the line break and the hanging spaces
  float x = 0;
  float top = 0;
  float baseline = 0;
  float width = 0;
  float height = 0;
};

struct TextLayout {
  std::vector<LaidGlyph> glyphs;
  std::vector<LaidLine> lines;
  float width = 0;  // the widest line
  float height = 0;  // all lines
};

struct TextBox {
  float width = 0;
  float height = 0;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = false;
  float lineSpacing = 1;
};

// Fills `out` (its storage is reused).
void LayoutText(std::span<const TextSpan> spans, const TextBox& box, TextLayout& out);

}  // namespace engine
