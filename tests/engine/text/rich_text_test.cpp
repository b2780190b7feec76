/*
 * Parses tagged strings with ParseRichText and compares the styled runs, and the plain text
 * without resolved tags, with the expected ones. A tag takes effect only when it is well formed
 * and has its partner; otherwise its characters stay in the text. Neighbouring pieces of equal
 * style end up in one run.
 */
#include "engine/text/rich_text.h"

#include <gtest/gtest.h>

namespace engine {

// GoogleTest finds this printer by argument-dependent lookup, which searches the namespace of
// RichTextRun, so it has to stay outside the anonymous namespace below.
void PrintTo(const RichTextRun& r, std::ostream* os) {
  *os << "{\"" << r.text << "\" " << r.color.r << "," << r.color.g << "," << r.color.b << "," << r.color.a
      << (r.bold ? " b" : "") << (r.italic ? " i" : "") << " size " << r.size << "}";
}

namespace {

// The base alpha is 0.8 and not 1 so that its effect shows: a tag replaces the colour, but its
// alpha is multiplied by the base's.
constexpr Color kBase{0.5f, 0.5f, 0.5f, 0.8f};
constexpr Color kRed{1, 0, 0, 0.8f};
constexpr Color kGreen{0, 1, 0, 0.8f};

// Size 0 marks a run that no size tag covers.
RichTextRun MakeRun(std::string text, Color color = kBase, bool bold = false, bool italic = false, int size = 0) {
  return RichTextRun{std::move(text), color, bold, italic, size};
}

TEST(RichText, ResolvesRunsAndShowsEveryTagItCannotPairAsTyped) {
  struct Case {
    std::string text;
    std::vector<RichTextRun> runs;
  };
  // In the half case 0x80 is 128, so the alpha is 128 / 255 * 0.8, about 0.4. Tags may overlap: in
  // "<b>x<i>y</b>z</i>" the bold ends after y and z stays italic. A closing tag pairs with the
  // nearest open one of its kind, so in the last colour case it closes the green, and the red tag,
  // left alone, is shown as typed in one run with x.
  const std::vector<Case> cases = {
      {"<color=#FF0000>Red</color> plain", {MakeRun("Red", kRed), MakeRun(" plain")}},
      {"<color=#ff0000>a<color=#00ff00>b</color>c</color>",
       {MakeRun("a", kRed), MakeRun("b", kGreen), MakeRun("c", kRed)}},
      {"<color=#00FF0080>half</color>", {MakeRun("half", Color(0, 1, 0, (128.0f / 255.0f) * 0.8f))}},
      {"<b>word</b>", {MakeRun("word", kBase, true)}},
      {"<b>bold <i>both</i></b> <size=30>big</size>",
       {MakeRun("bold ", kBase, true), MakeRun("both", kBase, true, true), MakeRun(" "),
        MakeRun("big", kBase, false, false, 30)}},
      {"<b>x<i>y</b>z</i>",
       {MakeRun("x", kBase, true), MakeRun("y", kBase, true, true), MakeRun("z", kBase, false, true)}},
      {"a</color>b", {MakeRun("a</color>b")}},
      {"<color=#ff0000>never closed", {MakeRun("<color=#ff0000>never closed")}},
      {"<color=#ff00>short</color>", {MakeRun("<color=#ff00>short</color>")}},
      {"<color=#gg0000>bad</color>", {MakeRun("<color=#gg0000>bad</color>")}},
      {"<color=red>named</color>", {MakeRun("<color=red>named</color>")}},
      {"<size=0>z</size><size=+5>z</size>", {MakeRun("<size=0>z</size><size=+5>z</size>")}},
      {"a < b > c <", {MakeRun("a < b > c <")}},
      {"<color=#ff0000>x<color=#00ff00>y</color>", {MakeRun("<color=#ff0000>x"), MakeRun("y", kGreen)}},
      {"", {}},
  };
  for (const Case& c : cases) {
    const RichText r = ParseRichText(c.text, kBase);
    // Vector comparison also checks the number of runs, so a missing merge of equal neighbours
    // fails here.
    EXPECT_EQ(r.runs, c.runs) << c.text;
    std::string joined;
    for (const RichTextRun& run : r.runs) joined += run.text;
    EXPECT_EQ(r.plain, joined) << c.text;
  }
}

TEST(RichText, OffShowsTagsAsTyped) {
  const RichText r = ParseRichText("<color=#FF0000>Red</color>", kBase, false);
  EXPECT_EQ(r.runs, std::vector<RichTextRun>{MakeRun("<color=#FF0000>Red</color>")});
  EXPECT_EQ(r.plain, "<color=#FF0000>Red</color>");
}

TEST(RichText, FeedLineKeepsItsColoursAndTrailingSpace) {
  const RichText r = ParseRichText(
      "<color=#FFFFFF>Ann</color> <color=#B3B3B3>killed</color> <color=#0080FF>Bob</color>", Color::White());
  // Five pieces give four runs: Ann is white like the base, so the space after it joins her run,
  // while the space after "killed" stands between two other colours.
  ASSERT_EQ(r.runs.size(), 4u);
  EXPECT_EQ(r.plain, "Ann killed Bob");
  EXPECT_EQ(r.runs[0].text, "Ann ");  // the space between shares the base colour, white here
  EXPECT_EQ(r.runs[1].text, "killed");
  EXPECT_FLOAT_EQ(r.runs[1].color.r, 0xB3 / 255.0f);
  EXPECT_EQ(r.runs[2].text, " ");
  EXPECT_FLOAT_EQ(r.runs[3].color.b, 1.0f);
  EXPECT_FLOAT_EQ(r.runs[3].color.g, 0x80 / 255.0f);
}

}  // namespace
}  // namespace engine
