/*
 * Lays out text in a box with LayoutText and checks where lines break, where they are placed and
 * which glyphs they hold. Expected widths and heights are taken from the loaded fonts themselves,
 * so the tests do not depend on the exact metrics of the installed files. Results go into layout_,
 * which the next layout overwrites, so checks have to follow the call they belong to. Lines refer
 * to their glyphs by range, and glyphs refer back to the text by byte.
 */
#include "engine/text/text_layout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/text/font.h"
#include "platform/host/host_platform.h"

namespace engine {
namespace {

class TextLayoutTest : public ::testing::Test {
 protected:
  // A failed assertion here makes GoogleTest skip the test body, so the tests use both fonts
  // without checking them.
  void SetUp() override {
    std::string error;
    sans_ = Font::Load(platform::SystemFontDirectory() + "/DejaVuSans.ttf", &error);
    bold_ = Font::Load(platform::SystemFontDirectory() + "/DejaVuSans-Bold.ttf", &error);
    ASSERT_NE(sans_, nullptr) << error;
    ASSERT_NE(bold_, nullptr) << error;
  }
  int W(std::string_view s, int size = 20) const { return sans_->MeasureWidth(s, size); }
  // Rebuilds a line from its glyphs. The text must be the one last given to Lay, because each
  // glyph stores a byte position in it; one byte per glyph holds for ASCII alone.
  std::string LineText(std::string_view text, const LaidLine& line) const {
    std::string out;
    for (std::uint32_t i = 0; i < line.glyphCount; ++i) {
      const LaidGlyph& g = layout_.glyphs[line.firstGlyph + i];
      out.push_back(text[g.byte]);  // ascii only
    }
    return out;
  }
  void Lay(std::string_view text, TextBox box, int size = 20) {
    const TextSpan span{text, sans_.get(), size};
    LayoutText({&span, 1}, box, layout_);
  }

  std::unique_ptr<Font> sans_, bold_;
  TextLayout layout_;
};

TEST_F(TextLayoutTest, MeasuresExplicitLines) {
  EXPECT_EQ(MeasureLines(*sans_, 20, "ab\ncde").width, std::max(W("ab"), W("cde")));
  EXPECT_EQ(MeasureLines(*sans_, 20, "ab\ncde").lines, 2);
  // The line count is the number of newlines plus one: empty text still has a line, and a trailing
  // newline opens another.
  EXPECT_EQ(MeasureLines(*sans_, 20, "").lines, 1);
  EXPECT_EQ(MeasureLines(*sans_, 20, "").width, 0);
  EXPECT_EQ(MeasureLines(*sans_, 20, "a\n").lines, 2);
}

TEST_F(TextLayoutTest, WrapsAtTheLastSpaceThatFits) {
  const std::string text = "hello big world";
  // One spare pixel lets "hello big" fit with certainty but has no room for the next word.
  const float width = static_cast<float>(W("hello big")) + 1;
  Lay(text, {width, 500, TextAnchor::UpperLeft, true});
  ASSERT_EQ(layout_.lines.size(), 2u);
  // The space at the break belongs to neither line, so it adds nothing to the first line's width
  // and does not indent the second.
  EXPECT_EQ(LineText(text, layout_.lines[0]), "hello big");
  EXPECT_EQ(LineText(text, layout_.lines[1]), "world");
  EXPECT_FLOAT_EQ(layout_.lines[0].width, static_cast<float>(W("hello big")));
  const int lineHeight = sans_->Line(20).lineHeight;
  EXPECT_FLOAT_EQ(layout_.lines[1].top, static_cast<float>(lineHeight));
  // A baseline is measured from the top of the box: the line's own top plus the ascent.
  EXPECT_FLOAT_EQ(layout_.lines[1].baseline, static_cast<float>(lineHeight + sans_->Line(20).ascent));
  EXPECT_FLOAT_EQ(layout_.height, 2.0f * static_cast<float>(lineHeight));

  // Without wrapping the same box keeps one line that overflows.
  Lay(text, {width, 500, TextAnchor::UpperLeft, false});
  ASSERT_EQ(layout_.lines.size(), 1u);
  EXPECT_FLOAT_EQ(layout_.width, static_cast<float>(W(text)));
}

TEST_F(TextLayoutTest, BreaksAWordWiderThanTheBox) {
  const std::string text = "abcdefgh";
  // The box is exactly as wide as "abc", so a line that fills the width completely still counts as
  // fitting.
  Lay(text, {static_cast<float>(W("abc")), 500, TextAnchor::UpperLeft, true});
  ASSERT_GE(layout_.lines.size(), 3u);
  EXPECT_EQ(LineText(text, layout_.lines[0]), "abc");
  std::string joined;
  for (const LaidLine& line : layout_.lines) {
    EXPECT_LE(line.width, static_cast<float>(W("abc")));
    // A line without a glyph would mean that breaking made no progress through the word.
    EXPECT_GE(line.glyphCount, 1u);
    joined += LineText(text, line);
  }
  // Breaking inside a word must neither lose nor repeat a letter.
  EXPECT_EQ(joined, text);
}

TEST_F(TextLayoutTest, PlacesLinesByAlignmentInWholePixels) {
  const int lineHeight = sans_->Line(20).lineHeight;
  struct Case {
    TextAnchor anchor;
    float x;
    float top;
  };
  const float w = static_cast<float>(W("Hi"));
  const float h = static_cast<float>(lineHeight);
  const Case cases[] = {
      {TextAnchor::UpperLeft, 0, 0},
      {TextAnchor::MiddleCenter, std::floor((201 - w) / 2), std::floor((101 - h) / 2)},
      {TextAnchor::LowerRight, 201 - w, 101 - h},
      {TextAnchor::UpperRight, 201 - w, 0},
      {TextAnchor::LowerLeft, 0, 101 - h},
  };
  for (const Case& c : cases) {
    Lay("Hi", {201, 101, c.anchor, false});
    ASSERT_EQ(layout_.lines.size(), 1u);
    EXPECT_FLOAT_EQ(layout_.lines[0].x, c.x) << static_cast<int>(c.anchor);
    EXPECT_FLOAT_EQ(layout_.lines[0].top, c.top) << static_cast<int>(c.anchor);
    // Glyph positions already include the line's offset and are relative to the box, not to the
    // line.
    EXPECT_FLOAT_EQ(layout_.glyphs[0].x, c.x);
  }
}

TEST_F(TextLayoutTest, MixedSpansTakeTheTallestFontOnTheLineAndTheLineSpacing) {
  const TextSpan spans[] = {{"small ", sans_.get(), 10}, {"BIG", bold_.get(), 30}};
  LayoutText(spans, {1000, 1000, TextAnchor::UpperLeft, false, 1.5f}, layout_);
  ASSERT_EQ(layout_.lines.size(), 1u);
  // The 1.5 spacing enlarges the line's height but not its baseline, so the extra room lies below
  // the text.
  EXPECT_FLOAT_EQ(layout_.lines[0].height, 1.5f * static_cast<float>(bold_->Line(30).lineHeight));
  EXPECT_FLOAT_EQ(layout_.lines[0].baseline, static_cast<float>(bold_->Line(30).ascent));
  // Six glyphs for "small " with its space and three for "BIG", so index 6 is the B.
  ASSERT_EQ(layout_.glyphs.size(), 9u);
  EXPECT_EQ(layout_.glyphs[6].span, 1u);
  // The second span starts right where the first one's width ends, with no kerning across the
  // change of font.
  EXPECT_FLOAT_EQ(layout_.glyphs[6].x, static_cast<float>(sans_->MeasureWidth("small ", 10)));
  EXPECT_FLOAT_EQ(layout_.width,
                  static_cast<float>(sans_->MeasureWidth("small ", 10) + bold_->MeasureWidth("BIG", 30)));
}

}  // namespace
}  // namespace engine
