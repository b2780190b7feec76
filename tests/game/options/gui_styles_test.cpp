/*
 * Checks how SetupGUIStyles::Apply derives the game's named styles from a skin and two close
 * button images. A small skin with a different value for each control goes in, and a table of
 * expected results shows which values are carried over and which ones Apply sets itself. A second
 * test passes no skin and expects the engine's default to take its place.
 */
#include "game/settings/gui_styles.h"

#include <gtest/gtest.h>

#include "engine/gui/gui_style.h"
#include "game/windows/setup_gui_styles.h"

namespace game {
namespace {

using engine::TextAnchor;

// Label and button differ in font size (13 and 17) and padding (2 and 1), so a style built from
// the wrong one shows up in the table. The font is set on the skin alone, not on its label or
// button.
engine::GuiSkin TestSkin() {
  engine::GuiSkin skin;
  skin.name = "Test";
  skin.font = "Test Sans";
  skin.label.fontSize = 13;
  skin.label.normal.textColor = {0.5f, 0.5f, 0.5f, 1};
  skin.label.padding = engine::RectOffset(2);
  skin.button.fontSize = 17;
  skin.button.padding = engine::RectOffset(1);
  skin.button.normal.background = "btn";
  skin.box.normal.background = "boxbg";
  skin.scrollView.normal.background = "scrollbg";
  return skin;
}

TEST(GuiStyles, TheStyleTableFromASkin) {
  GuiStyles s;
  SetupGUIStyles::Apply(s, std::make_shared<const engine::GuiSkin>(TestSkin()), "x", "x-hover");
  ASSERT_NE(s.guiSkin, nullptr);
  EXPECT_EQ(s.guiSkin->name, "Test");
  struct Row {
    const char* name;
    // A reference into the style table, so the rows read what Apply wrote and must not outlive
    // that table.
    const engine::GuiStyle& style;
    const char* font;
    int size;
    TextAnchor alignment;
    engine::Color text;
  };
  // Grey is the label's own colour. Rows that expect it keep the label's text colour, while white
  // rows with size 13 have had theirs replaced.
  const engine::Color white = engine::Color::White(), grey{0.5f, 0.5f, 0.5f, 1}, black{0, 0, 0, 1};
  const Row rows[] = {
      {"headerStyle", s.headerStyle, "Test Sans", 35, TextAnchor::MiddleCenter, white},
      {"roomBrowserHeadersStyle", s.roomBrowserHeadersStyle, "Test Sans", 13, TextAnchor::MiddleLeft, white},
      {"createRoomOptionsStyle", s.createRoomOptionsStyle, "", 13, TextAnchor::MiddleCenter, grey},
      {"timeStyle", s.timeStyle, "Test Sans", 22, TextAnchor::UpperCenter, white},
      {"finalScreenStyle", s.finalScreenStyle, "", 15, TextAnchor::UpperCenter, white},
      {"hudInfoStyle", s.hudInfoStyle, "Test Sans", 22, TextAnchor::LowerLeft, white},
      {"weaponInfoStyle", s.weaponInfoStyle, "Test Sans", 22, TextAnchor::LowerRight, white},
      {"keyPressStyle", s.keyPressStyle, "", 13, TextAnchor::MiddleCenter, grey},
      {"buyMenuButtonStyle", s.buyMenuButtonStyle, "", 17, TextAnchor::MiddleLeft, black},
      {"actionReportStyle", s.actionReportStyle, "", 13, TextAnchor::UpperRight, grey},
  };
  for (const Row& r : rows) {
    // Names the failing row, since the checks below are the same for all of them.
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.style.name, r.name);
    EXPECT_EQ(r.style.font, r.font);
    EXPECT_EQ(r.style.fontSize, r.size);
    EXPECT_EQ(r.style.alignment, r.alignment);
    EXPECT_EQ(r.style.normal.textColor, r.text);
  }
  // Backgrounds and padding.
  EXPECT_EQ(s.closeButtonStyle.normal.background, "x");
  EXPECT_EQ(s.closeButtonStyle.hover.background, "x-hover");
  EXPECT_EQ(s.roomBrowserHeadersStyle.normal.background, "scrollbg");
  // 7 is neither the label's padding (2) nor the button's (1), so it cannot have come from the
  // skin.
  EXPECT_EQ(s.roomBrowserHeadersStyle.padding, engine::RectOffset(7));
  EXPECT_EQ(s.finalScreenStyle.normal.background, "boxbg");
  EXPECT_EQ(s.finalScreenStyle.padding, engine::RectOffset(15));
  EXPECT_EQ(s.buyMenuButtonStyle.normal.background, "btn");
  EXPECT_EQ(s.buyMenuButtonStyle.padding, engine::RectOffset(7));
  EXPECT_EQ(s.createRoomOptionsStyle.padding, engine::RectOffset(2));  // copied from the label
  // No padding at all, so the label's 2 must not leak into the header.
  EXPECT_EQ(s.headerStyle.padding, engine::RectOffset());
}

TEST(GuiStyles, WithoutASkinTheEnginesDefaultLookIsUsed) {
  GuiStyles s;
  SetupGUIStyles::Apply(s, nullptr, "", "");
  // A null skin still has to leave a usable skin in the table, not a null pointer.
  ASSERT_NE(s.guiSkin, nullptr);
  // Compared with the default skin itself, so a change to the engine's default size does not break
  // this test.
  EXPECT_EQ(s.createRoomOptionsStyle.fontSize, engine::GuiSkin::Default().label.fontSize);
}

}  // namespace
}  // namespace game
