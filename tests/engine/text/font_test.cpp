/*
 * Loads DejaVu Sans from the platform's font directory and checks measured widths, line metrics,
 * glyph bitmaps and the refusal of damaged data. Widths are sums of whole pixels: advances and
 * kerning steps are rounded one by one and then added. Where SKARNHOLD_SYSTEM_STB is defined, a
 * further test parses the same file directly with stb_truetype and rebuilds the expected numbers
 * from it. The fallback face needs no file, so its numbers are written out as constants.
 */
#include "engine/text/font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#ifdef SKARNHOLD_SYSTEM_STB
#include <stb/stb_truetype.h>  // declarations only: the system library provides the code
#endif

#include "engine/text/utf8.h"
#include "platform/host/host_platform.h"

namespace engine {
namespace {

const std::string kSans = platform::SystemFontDirectory() + "/DejaVuSans.ttf";

// A file that cannot be opened gives an empty vector, which is why RefusesDamagedFiles checks the
// size before cutting a piece out.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ASSERT macros need a function returning void, so this one only records the failure and may
// return null. Callers assert on the result before using it.
std::unique_ptr<Font> LoadSans() {
  std::string error;
  auto font = Font::Load(kSans, &error);
  EXPECT_NE(font, nullptr) << error;
  return font;
}

#ifdef SKARNHOLD_SYSTEM_STB
TEST(Font, MeasuresWithTheFacesOwnAdvancesAndKerning) {
  auto font = LoadSans();
  ASSERT_NE(font, nullptr);
  // stb's font info keeps a pointer into these bytes instead of a copy, so the vector has to
  // outlive it.
  std::vector<std::uint8_t> bytes = ReadFile(kSans);
  stbtt_fontinfo info;
  ASSERT_NE(stbtt_InitFont(&info, bytes.data(), 0), 0);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);

  for (int size : {14, 22, 35}) {
    // The size is that of the em square, not the height from ascent to descent. In a face with
    // 2048 units to the em, size 14 would scale by 14 / 2048.
    const float scale = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(size));
    const LineMetrics line = font->Line(size);
    EXPECT_EQ(line.ascent, std::lround(ascent * scale)) << size;
    // stb gives the descent as a negative number below the baseline, while LineMetrics holds it as
    // a positive distance, hence the sign.
    EXPECT_EQ(line.descent, std::lround(-descent * scale)) << size;
    EXPECT_EQ(line.lineHeight, line.ascent + line.descent + std::lround(gap * scale)) << size;
    for (std::string text : {"Play Now", "Say [TEAM]:", "AVATAR Wo", "Caf\xC3\xA9 \xE2\x82\xAC"}) {
      long expected = 0;
      int previous = 0;
      // Next moves pos past the character it reads, so the loop has no step of its own.
      for (std::size_t pos = 0; pos < text.size();) {
        const int cp = static_cast<int>(utf8::Next(text, pos));
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&info, cp, &advance, &bearing);
        // Kerning belongs to a pair, so the first character has none. Rounding happens per step:
        // two steps of 0.4 pixels add up to 0, whereas rounding their sum would give 1.
        if (previous != 0) expected += std::lround(stbtt_GetCodepointKernAdvance(&info, previous, cp) * scale);
        expected += std::lround(advance * scale);
        previous = cp;
      }
      EXPECT_EQ(font->MeasureWidth(text, size), expected) << text << " at " << size;
    }
  }
}
#endif

TEST(Font, KerningPullsPairsTogether) {
  auto font = LoadSans();
  ASSERT_NE(font, nullptr);
  EXPECT_LT(font->Kerning(U'A', U'V', 40), 0);
  EXPECT_EQ(font->MeasureWidth("AV", 40),
            font->Advance(U'A', 40) + font->Advance(U'V', 40) + font->Kerning(U'A', U'V', 40));
  EXPECT_LT(font->MeasureWidth("AV", 40), font->MeasureWidth("A", 40) + font->MeasureWidth("V", 40));
  // Sizes below one pixel mean the default size, control characters take no room.
  EXPECT_EQ(font->MeasureWidth("x", 0), font->MeasureWidth("x", 14));
  // The tab has no width but still separates its neighbours, so the kerning between a and b drops
  // out and is subtracted from the width of "ab".
  EXPECT_EQ(font->MeasureWidth("a\tb", 20), font->MeasureWidth("ab", 20) - font->Kerning(U'a', U'b', 20));
}

TEST(Font, RasterisesGlyphsAboveTheBaseline) {
  auto font = LoadSans();
  ASSERT_NE(font, nullptr);
  const GlyphBitmap h = font->Rasterize(U'H', 30);
  ASSERT_GT(h.width, 0);
  ASSERT_GT(h.height, 0);
  // One coverage byte per pixel, with no padding at the ends of rows.
  EXPECT_EQ(h.coverage.size(), static_cast<std::size_t>(h.width * h.height));
  EXPECT_LE(h.top, font->Line(30).ascent);
  EXPECT_GE(h.top, font->Line(30).ascent / 2);  // a capital reaches well above the baseline
  // Counts fully covered pixels; the check asks for more than one per row on average.
  int solid = 0;
  for (std::uint8_t c : h.coverage) solid += c == 255;
  EXPECT_GT(solid, h.height);  // two stems and a bar
  EXPECT_TRUE(font->Rasterize(U' ', 30).coverage.empty());
}

TEST(Font, FallbackHasFixedAdvances) {
  auto font = Font::Fallback("missing");
  EXPECT_TRUE(font->IsFallback());
  // At size 20 each character advances 12 pixels, 0.6 of the size, so three give 36. At size 10
  // the advance is 6 and the newline adds nothing, leaving 2 * 6 = 12.
  EXPECT_EQ(font->MeasureWidth("abc", 20), 36);
  EXPECT_EQ(font->MeasureWidth("a\nb", 10), 12);
  const LineMetrics line = font->Line(20);
  EXPECT_EQ(line.ascent, 16);
  EXPECT_EQ(line.descent, 4);
  EXPECT_EQ(line.lineHeight, 20);
  const GlyphBitmap box = font->Rasterize(U'x', 20);
  EXPECT_EQ(box.width, 12);
  EXPECT_EQ(box.height, 16);
}

TEST(Font, RefusesDamagedFiles) {
  const std::vector<std::uint8_t> good = ReadFile(kSans);
  ASSERT_GT(good.size(), 1000u);
  // Works on a copy, so the good bytes stay intact for the last check.
  const auto withOffset = [&](std::uint32_t offset) {
    std::vector<std::uint8_t> b = good;
    // The file header takes 12 bytes, and a table record begins with a 4-byte tag and a 4-byte
    // checksum, so the first table's offset sits at bytes 20 to 23, high byte first. 0xFFFFFF00 is
    // so near the 32-bit limit that adding a length of 256 or more in 32 bits would wrap to a
    // small number.
    for (int i = 0; i < 4; ++i)
      b[12 + 8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(offset >> (24 - 8 * i));
    return b;
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"empty", {}},
      {"truncated", std::vector<std::uint8_t>(good.begin(), good.begin() + 1000)},
      {"not a font", std::vector<std::uint8_t>(good.size(), 'x')},
      {"table outside the file", withOffset(0xFFFFFF00u)},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(Font::FromMemory(c.name, c.bytes, &error), nullptr) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
  std::string error;
  EXPECT_EQ(Font::Load("/nonexistent/Nope.ttf", &error), nullptr);
  EXPECT_NE(error.find("/nonexistent/Nope.ttf"), std::string::npos);
  // The untouched bytes load, so the refusals above are due to the damage.
  EXPECT_NE(Font::FromMemory("good", good, &error), nullptr);
}

}  // namespace
}  // namespace engine
