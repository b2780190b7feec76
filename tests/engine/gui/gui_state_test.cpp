/*
 * Checks the state that GUI calls carry from one to the next, namely tint, enabled flag, styles
 * and open groups, and the messages logged when callbacks misuse them. Script callbacks set or
 * record that state, and the tests then read the captured values, the draw list and the engine
 * log. Several tests run more frames than drawing needs, so that state leaking into a later frame
 * or a message repeated in each pass would be noticed. Misuse is expected to be logged while the
 * remaining controls go on drawing.
 */
#include <gtest/gtest.h>

#include "engine/text/font.h"
#include "engine/text/fonts.h"
#include "gui_fixture.h"

namespace engine::testing {
namespace {

constexpr Color kFaded{1, 1, 1, 0.35f};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};

TEST_F(GuiTest, TintAndEnabledApplyToWhatFollowsAndRestoreAsSet) {
  Color afterWindow{}, firstOfNextComponent{};
  bool enabledAfterWindow = false, enabledInNextComponent = false;
  Script([&](Gui& g) {
    g.SetColor(kFaded);
    g.Label({0, 0, 100, 20}, "faded");
    g.SetColor(Color::White());
    g.Label({0, 20, 100, 20}, "solid");
    g.SetEnabled(false);
    g.Button({0, 40, 100, 20}, "off");
    g.SetEnabled(true);
    g.Button({0, 60, 100, 20}, "on");
    // Set before the window so that three things can be told apart: the window takes red, its
    // content takes the green set inside, and red is back for the label after it.
    g.SetColor(kRed);
    g.Window(
        0, {200, 0, 200, 200},
        [&](int) {
          g.SetColor(kGreen);
          g.SetEnabled(false);
          g.Label({10, 30, 100, 20}, "inside");
        },
        "W");
    // Recorded after the window call, to show that the green tint and the disabled state set in
    // its callback do not reach the code that follows.
    afterWindow = g.GetColor();
    enabledAfterWindow = g.Enabled();
    g.Label({0, 80, 100, 20}, "after");
    g.SetEnabled(false);  // left behind for whoever draws next
  });
  Script([&](Gui& g) {
    firstOfNextComponent = g.GetColor();
    enabledInNextComponent = g.Enabled();
    g.Label({0, 100, 100, 20}, "other");
  });
  Frame(2);
  const GuiDrawCommand& faded = Must("faded");
  EXPECT_EQ(faded.tint, kFaded);
  // The tint multiplies the style's own colour, so the text alpha is scaled by 0.35 and a full
  // background alpha becomes 0.35.
  EXPECT_FLOAT_EQ(faded.textColor.a, gui().Skin().label.normal.textColor.a * 0.35f);
  EXPECT_FLOAT_EQ(faded.backgroundColor.a, 0.35f);
  EXPECT_EQ(Must("solid").tint, Color::White());
  EXPECT_FALSE(Must("off").enabled);
  EXPECT_TRUE(Must("on").enabled);
  EXPECT_EQ(Must("W").tint, kRed);
  EXPECT_EQ(Must("inside").tint, kGreen);
  EXPECT_FALSE(Must("inside").enabled);
  EXPECT_EQ(afterWindow, kRed);
  EXPECT_TRUE(enabledAfterWindow);
  EXPECT_EQ(Must("after").tint, kRed);
  // Another component's callback starts from the defaults.
  EXPECT_EQ(firstOfNextComponent, Color::White());
  EXPECT_TRUE(enabledInNextComponent);
  EXPECT_TRUE(Must("other").enabled);
  EXPECT_EQ(Must("other").tint, Color::White());
}

TEST_F(GuiTest, StylesComeEmptyOrAsCopiesAndTheSkinFindsThemByName) {
  const GuiSkin skin = GuiSkin::Default();
  GuiStyle empty;
  EXPECT_TRUE(empty.normal.background.empty());
  EXPECT_EQ(empty.normal.textColor, Color::Black());
  EXPECT_EQ(empty.alignment, TextAnchor::UpperLeft);
  // A copy takes over everything, the name included, and is independent from then on: the new
  // alignment does not reach the skin.
  GuiStyle options(skin.label);
  options.alignment = TextAnchor::MiddleCenter;
  EXPECT_EQ(options.fontSize, skin.label.fontSize);
  EXPECT_EQ(options.normal.textColor, skin.label.normal.textColor);
  EXPECT_EQ(options.name, "label");
  EXPECT_EQ(skin.label.alignment, TextAnchor::UpperLeft) << "the skin's own style is untouched";
  // Lookup ignores case and returns a pointer into the skin itself, not a copy. The same holds for
  // custom styles, where "headerstyle" finds "HeaderStyle".
  EXPECT_EQ(skin.Find("Box"), &skin.box);
  EXPECT_EQ(skin.Find("nothing"), nullptr);
  GuiSkin custom = skin;
  custom.customStyles.push_back(GuiStyle("HeaderStyle"));
  EXPECT_EQ(custom.Find("headerstyle"), &custom.customStyles.back());

  std::string asked;
  // An unknown name still yields a style, so the callback can go on drawing; the mistake shows up
  // in the log.
  Script([&](Gui& g) { asked = g.Style("no such style").name; });
  Frame(2);
  EXPECT_EQ(asked, "");
  int errors = 0;
  // The comparison adds 1 for each line that mentions the name, so the sum is the number of
  // reports over both frames.
  for (const Log::Line& line : engine_.GetLog().Lines()) errors += line.text.find("no such style") != std::string::npos;
  EXPECT_EQ(errors, 1) << "reported once, not every pass";
}

TEST_F(GuiTest, CalcSizeMeasuresWithTheStylesFontAndPadding) {
  GuiStyle header;
  header.fontSize = 35;
  // A padding of 7 on all sides adds 14 to both width and height, which is the 14 in the sums
  // below.
  header.padding = RectOffset(7);
  GuiStyle bold = header;
  bold.fontStyle = FontStyle::Bold;
  Fonts& fonts = engine_.Get<Fonts>();
  const Font& regular = fonts.Face();
  const Font& heavy = fonts.Face({}, FontStyle::Bold);
  ASSERT_FALSE(regular.IsFallback());
  Vec2 size = gui().CalcSize(header, "Say [TEAM]:");
  EXPECT_FLOAT_EQ(size.x, static_cast<float>(regular.MeasureWidth("Say [TEAM]:", 35)) + 14);
  EXPECT_FLOAT_EQ(size.y, static_cast<float>(regular.Line(35).lineHeight) + 14);
  EXPECT_FLOAT_EQ(gui().CalcSize(bold, "Say").x, static_cast<float>(heavy.MeasureWidth("Say", 35)) + 14);
  EXPECT_GT(gui().CalcSize(bold, "Say").x, gui().CalcSize(header, "Say").x);
  size = gui().CalcSize(header, "two\nlines");
  // A line break in the text starts a second line, while the padding is still counted once.
  EXPECT_FLOAT_EQ(size.y, 2.0f * static_cast<float>(regular.Line(35).lineHeight) + 14);
  const float wrapped =
      gui().CalcHeight(header, "one two one two one two", 14 + static_cast<float>(regular.MeasureWidth("one two", 35)));
  EXPECT_FLOAT_EQ(wrapped, 3.0f * static_cast<float>(regular.Line(35).lineHeight) + 14);
}

TEST_F(GuiTest, MismatchedBeginsAndEndsAreReportedAndCallsOutsideThePassesDoNothing) {
  class Stray : public Behaviour<Stray> {
   public:
    bool clicked = false;
    // Update runs outside the GUI passes, so this call must neither draw nor report a click. The
    // button would cover the point clicked below, and the flag keeps any click it ever reports.
    void Update() override { clicked |= GetEngine().Get<Gui>().Button({0, 0, 800, 600}, "stray"); }
  };
  Stray* stray = engine_.CreateObject("stray")->AddComponent<Stray>();
  Script([&](Gui& g) {
    // Leaves the row open and ends a group and an area that were never begun, which gives the
    // three messages checked at the end.
    g.BeginHorizontal();
    g.Label("open row");
    g.EndGroup();
    g.EndArea();
  });
  // A second component shows that the faults of the first do not stop others from drawing.
  Script([&](Gui& g) { g.Button({0, 0, 100, 30}, "after"); });
  Frame(3);
  gui_automation::ClickAt(gui(), {50, 15});
  Frame();
  EXPECT_FALSE(stray->clicked);
  EXPECT_EQ(Drawn("stray"), nullptr);
  EXPECT_NE(Drawn("open row"), nullptr);
  EXPECT_NE(Drawn("after"), nullptr);
  EXPECT_TRUE(engine_.GetLog().Contains("EndGroup without its begin"));
  EXPECT_TRUE(engine_.GetLog().Contains("EndArea without its begin"));
  EXPECT_TRUE(engine_.GetLog().Contains("begun and not ended"));
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

// A button that changes what the rest of its pass lays out (a list that grows, a group that
// goes away) is ordinary immediate-mode code: the frame after it shows the new layout, and the
// GUI reports nothing.
TEST_F(GuiTest, AControlThatChangesTheLayoutOfItsOwnPassIsNotAnError) {
  int rows = 0;
  bool panel = true;
  Script([&](Gui& g) {
    g.BeginArea({0, 0, 300, 400});
    g.BeginVertical();
    // The click is reported in a pass whose layout is already recorded, so the loop below asks for
    // a row the layout does not know. The next frame lays it out.
    if (g.Button("add row")) ++rows;
    for (int i = 0; i < rows; ++i) g.Label("row " + std::to_string(i));
    if (g.Button("close panel")) panel = false;
    // The opposite case: closing the panel drops a whole group that the layout pass had recorded.
    if (panel) {
      g.BeginHorizontal();
      g.Label("inside the panel");
      g.Label("and more");
      g.EndHorizontal();
    }
    g.Label("below");
    g.EndVertical();
    g.EndArea();
  });
  Frame(2);
  ASSERT_TRUE(gui_automation::PressButton(gui(), "add row"));
  Frame(2);
  EXPECT_NE(Drawn("row 0"), nullptr);
  ASSERT_TRUE(gui_automation::PressButton(gui(), "close panel"));
  Frame(2);
  EXPECT_EQ(Drawn("inside the panel"), nullptr);
  EXPECT_NE(Drawn("add row"), nullptr);
  // Any line in the log fails the test and is printed as the reason.
  for (const Log::Line& line : engine_.GetLog().Lines()) ADD_FAILURE() << line.text;
}

}  // namespace
}  // namespace engine::testing

namespace engine::testing {
namespace {

// What a pass draws must be what its layout pass recorded: a callback that draws otherwise with
// no event to account for it is reported, once.
TEST_F(GuiTest, APassThatDrawsOtherwiseThanItsLayoutPassIsReported) {
  Script([&](Gui& g) {
    g.BeginArea({0, 0, 300, 400});
    // This label is missing from the layout pass and appears when painting, with no click or key
    // to explain the difference, unlike a button that changes its own pass.
    if (g.EventType() == GuiEventType::Repaint) g.Label("only when painting");
    g.Button("steady");
    g.EndArea();
  });
  Frame(3);
  int reports = 0;
  for (const Log::Line& line : engine_.GetLog().Lines())
    reports += line.text.find("differ from those of its layout pass") != std::string::npos;
  // The mismatch occurs in each of the three frames but is reported a single time.
  EXPECT_EQ(reports, 1);
}

}  // namespace
}  // namespace engine::testing
