/*
 * Breaks styled text into lines and places the glyphs in a box. Shape turns the spans into one
 * flat glyph list, and LayoutText cuts that list into ranges, takes line heights from the fonts,
 * and finally shifts everything by the alignment. Alignment comes last because it needs the
 * finished widths and total height. MeasureLines is separate: it splits only at line breaks and
 * asks the font for each width.
 */
#include "engine/text/text_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/text/font.h"
#include "engine/text/utf8.h"

namespace engine {
namespace {

bool IsSpace(char32_t cp) { return cp == U' ' || cp == U'\t'; }

void Shape(std::span<const TextSpan> spans, std::vector<LaidGlyph>& glyphs) {
  glyphs.clear();
  for (std::uint32_t s = 0; s < spans.size(); ++s) {
    const TextSpan& span = spans[s];
    // Skipped spans still use up an index, so LaidGlyph::span keeps pointing into the caller's
    // array.
    if (span.font == nullptr) continue;
    const std::size_t first = glyphs.size();
    for (std::size_t pos = 0; pos < span.text.size();) {
      LaidGlyph g;
      g.span = s;
      g.byte = static_cast<std::uint32_t>(pos);
      g.cp = utf8::Next(span.text, pos);
      g.advance = span.font->Advance(g.cp, span.size);
      // Kerning is added to the glyph before, and only within a span, since two spans may differ
      // in font or size.
      if (glyphs.size() > first) glyphs.back().advance += span.font->Kerning(glyphs.back().cp, g.cp, span.size);
      glyphs.push_back(g);
    }
  }
}

}  // namespace

TextExtent MeasureLines(const Font& font, int size, std::string_view text) {
  TextExtent extent{0, 0};
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    // Text that ends in a line break counts an empty last line, and empty text counts as one line.
    const std::string_view line =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    extent.width = std::max(extent.width, font.MeasureWidth(line, size));
    ++extent.lines;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return extent;
}

void LayoutText(std::span<const TextSpan> spans, const TextBox& box, TextLayout& out) {
  Shape(spans, out.glyphs);
  out.lines.clear();
  std::vector<LaidGlyph>& g = out.glyphs;
  const std::size_t n = g.size();

  // Break into lines of glyph ranges; x is first kept as the pen position within the line.
  const auto addLine = [&](std::size_t first, std::size_t end) {
    std::size_t visibleEnd = end;
    while (visibleEnd > first && IsSpace(g[visibleEnd - 1].cp)) --visibleEnd;
    LaidLine line;
    line.firstGlyph = static_cast<std::uint32_t>(first);
    line.glyphCount = static_cast<std::uint32_t>(visibleEnd - first);
    float pen = 0;
    for (std::size_t i = first; i < end; ++i) {
      g[i].x = pen;
      pen += static_cast<float>(g[i].advance);
    }
    // The last visible glyph's kerning toward a glyph on the next line does not belong here.
    if (visibleEnd > first) {
      const LaidGlyph& last = g[visibleEnd - 1];
      line.width = last.x + static_cast<float>(spans[last.span].font->Advance(last.cp, spans[last.span].size));
    }
    out.lines.push_back(line);
  };

  std::size_t lineStart = 0;
  std::size_t lastSpace = n;  // index of the last space in the current line, n when none
  float width = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const char32_t cp = g[i].cp;
    if (cp == U'\n') {
      addLine(lineStart, i);
      lineStart = i + 1, lastSpace = n, width = 0;
      continue;
    }
    const float advance = static_cast<float>(g[i].advance);
    // Spaces never start a new line, so they can hang past the box. Requiring i > lineStart puts
    // at least one glyph on each wrapped line, even if it is wider than the box.
    if (box.wrap && !IsSpace(cp) && i > lineStart && width + advance > box.width) {
      if (lastSpace != n) {
        addLine(lineStart, lastSpace + 1);
        lineStart = lastSpace + 1;
      } else {
        addLine(lineStart, i);
        lineStart = i;
      }
      lastSpace = n;
      width = 0;
      // Glyphs after the break space have moved to the new line and must be counted again. With
      // advances of 10 and a box of 80, "hello world" breaks at the r; "wo" moves down and width
      // restarts at 20.
      for (std::size_t k = lineStart; k < i; ++k) width += static_cast<float>(g[k].advance);
    }
    if (IsSpace(cp)) lastSpace = i;
    width += advance;
  }
  // Runs even with no glyphs left, so there is at least one line.
  addLine(lineStart, n);

  // Heights from the fonts on each line; an empty line takes the font at its position.
  float y = 0;
  out.width = 0;
  for (LaidLine& line : out.lines) {
    int ascent = 0, height = 0;
    const auto measure = [&](std::uint32_t span) {
      const LineMetrics m = spans[span].font->Line(spans[span].size);
      ascent = std::max(ascent, m.ascent);
      height = std::max(height, m.lineHeight);
    };
    for (std::uint32_t i = 0; i < line.glyphCount; ++i) measure(g[line.firstGlyph + i].span);
    if (line.glyphCount == 0) {
      // A line of only spaces uses their font, and an empty line at the end uses the last glyph's.
      // With no glyphs at all, the first span that has a font decides.
      std::uint32_t span = line.firstGlyph < n ? g[line.firstGlyph].span : (n > 0 ? g[n - 1].span : 0);
      while (span < spans.size() && spans[span].font == nullptr) ++span;
      if (span < spans.size()) measure(span);
    }
    // lineSpacing scales the height but not the ascent, so extra space falls below the baseline.
    line.height = static_cast<float>(height) * box.lineSpacing;
    line.top = y;
    line.baseline = y + static_cast<float>(ascent);
    y += line.height;
    out.width = std::max(out.width, line.width);
  }
  out.height = y;

  const int vertical = VerticalPlace(box.alignment);
  const int horizontal = HorizontalPlace(box.alignment);
  const float dy = vertical == 0 ? 0 : std::floor((box.height - out.height) * (vertical == 1 ? 0.5f : 1.0f));
  for (LaidLine& line : out.lines) {
    // A box of 101 and a line of 40 give 30.5 when centred, rounded down to 30. A line wider than
    // the box gets a negative offset.
    line.x = horizontal == 0 ? 0 : std::floor((box.width - line.width) * (horizontal == 1 ? 0.5f : 1.0f));
    line.top += dy;
    line.baseline += dy;
    for (std::uint32_t i = 0; i < line.glyphCount; ++i) g[line.firstGlyph + i].x += line.x;
  }
}

}  // namespace engine
