/*
 * Checks automatic layout against rectangles worked out by hand, from nested groups and a scroll
 * view to text wrapping and the sharing of spare width. Each test describes its layout in a Script
 * callback, runs two frames so that sizes found in the first can be used in the second, and
 * compares the draw list with the expected numbers. The first test installs a skin with its
 * margins removed; the other two keep the default margins because those are part of what they
 * measure.
 */
#include <gtest/gtest.h>

#include "engine/gui/gui_style.h"
#include "gui_fixture.h"

namespace engine::testing {
namespace {

using namespace engine::layout;

// A skin without margins, so that rectangles can be worked out by hand.
std::shared_ptr<GuiSkin> PlainSkin() {
  // Works on a copy, so the default skin keeps its margins for other tests.
  auto skin = std::make_shared<GuiSkin>(GuiSkin::Default());
  for (GuiStyle* s : {&skin->label, &skin->button, &skin->box, &skin->scrollView}) s->margin = RectOffset();
  skin->label.padding = RectOffset();
  skin->box.padding = RectOffset(5);
  skin->window.padding = RectOffset(10, 10, 30, 10);
  skin->scrollView.padding = RectOffset();
  return skin;
}

TEST_F(GuiTest, WindowWithNestedGroupsAndAScrollViewLaysOutToTheExpectedRectangles) {
  const auto skin = PlainSkin();
  Vec2 scroll{0, 40};
  // Starts at a position the view cannot return, so a callback that never reaches the repaint pass
  // fails the comparison.
  Vec2 returned{-1, -1};
  Rect rowGroup;
  Script([&](Gui& g) {
    g.SetSkin(skin);
    g.Window(
        1, {100, 50, 400, 300},
        [&](int) {
          g.BeginVertical(g.Style("box"));
          g.Label("Title", {Height(20)});
          g.BeginHorizontal();
          g.Button("A", {Width(100), Height(30)});
          g.FlexibleSpace();
          g.Button("B", {Width(80), Height(30)});
          g.EndHorizontal();
          // Read directly after the group ends, since the call reports the latest rectangle, and
          // in the repaint pass, when the layout has been settled.
          if (g.EventType() == GuiEventType::Repaint) rowGroup = g.GetLastRect();
          g.Space(10);
          // The result is not written back to "scroll", so the view is given the same offset in
          // each frame until the test changes it.
          const Vec2 s = g.BeginScrollView(scroll, true, true, {Height(100)});
          if (g.EventType() == GuiEventType::Repaint) returned = s;
          for (int i = 0; i < 5; ++i) g.Label("Row " + std::to_string(i), {Height(30)});
          g.EndScrollView();
          g.EndVertical();
        },
        "Room");
  });
  Frame(2);

  // Window at (100, 50); its content starts inside the padding at (10, 30), 380 wide; the box
  // adds 5 on every side.
  ExpectRect(Must("Room").rect, {100, 50, 400, 300}, "window");
  ExpectRect(Must("Title").rect, {115, 85, 370, 20}, "title, stretched across the box");
  // Across, 100 + 10 + 5 = 115; down, 50 + 30 + 5 + 20 = 105. "B" ends at 485, the inner right
  // edge of the box.
  ExpectRect(Must("A").rect, {115, 105, 100, 30}, "left button");
  ExpectRect(Must("B").rect, {405, 105, 80, 30}, "right button, pushed by the flexible space");
  ExpectRect(rowGroup, {15, 55, 370, 30}, "row group, window coordinates");
  EXPECT_EQ(returned, (Vec2{0, 40}));

  // The view is 370 × 100 at (115, 145); both bars show, 14 wide, leaving 356 × 86 for the
  // rows, which scroll up by 40.
  const GuiDrawCommand* view = nullptr;
  const GuiDrawCommand* box = nullptr;
  std::vector<const GuiDrawCommand*> bars, thumbs;
  for (const GuiDrawCommand& c : gui().LastDrawList()) {
    if (c.kind == GuiControlKind::ScrollView) view = &c;
    if (c.kind == GuiControlKind::Group) box = &c;
    if (c.kind == GuiControlKind::Scrollbar) bars.push_back(&c);
    if (c.kind == GuiControlKind::ScrollbarThumb) thumbs.push_back(&c);
  }
  ASSERT_NE(view, nullptr);
  ASSERT_NE(box, nullptr);
  ExpectRect(box->rect, {110, 80, 380, 170}, "box group: 5 + 20 + 30 + 10 + 100 + 5 high");
  ExpectRect(view->rect, {115, 145, 370, 100}, "scroll view");
  ASSERT_EQ(bars.size(), 2u);
  ExpectRect(bars[0]->rect, {471, 145, 14, 86}, "vertical bar");
  ExpectRect(bars[1]->rect, {115, 231, 356, 14}, "horizontal bar");
  ASSERT_EQ(thumbs.size(), 2u);
  // The thumb takes the visible share of the track: 86 of 150 pixels of rows, about 49.3 long. It
  // has moved 40 / 64 of the remaining 36.7, where 64 = 150 - 86 is the furthest scroll.
  const float thumbLength = 86.0f * (86.0f / 150.0f);
  EXPECT_FLOAT_EQ(thumbs[0]->rect.height, thumbLength);
  EXPECT_FLOAT_EQ(thumbs[0]->rect.y, 145 + 40.0f / 64.0f * (86 - thumbLength));
  // Row 0 lies at 105 to 135, wholly above the view, and is still in the draw list; its clip
  // rectangle is what hides it.
  for (int i = 0; i < 5; ++i) {
    const GuiDrawCommand& row = Must("Row " + std::to_string(i));
    ExpectRect(row.rect, {115, 145 + 30.0f * static_cast<float>(i) - 40, 356, 30}, "row");
    ExpectRect(row.clip, {115, 145, 356, 86}, "row clip");
  }

  // Scrolled past its end the view stops at the last row.
  scroll = {0, 500};
  Frame();
  EXPECT_EQ(returned, (Vec2{0, 64}));
  // Row 4 starts at 201 and ends at 231, exactly where the visible part of the view ends.
  EXPECT_FLOAT_EQ(Must("Row 4").rect.y, 145 + 120 - 64);
}

TEST_F(GuiTest, WrappedTextGrowsDownAndNeighboursKeepTheLargerMargin) {
  const std::string text = "A long line of words that cannot fit into the narrow column of this area";
  float expectedHeight = 0;
  Script([&](Gui& g) {
    // 192 is the area's width of 200 less a margin of 4 on either side.
    expectedHeight = g.CalcHeight(g.Skin().label, text, 192);
    g.BeginArea({0, 0, 200, 400});
    g.Label(text);
    g.Label("Next");
    g.EndArea();
  });
  Frame(2);
  // The label style wraps, with margins of 4 all round: 192 wide at (4, 4).
  const GuiDrawCommand& first = Must(text);
  // Makes sure the text really wraps onto several lines, as a single line would not test the
  // growth.
  EXPECT_GT(expectedHeight, 2 * gui().CalcSize(gui().Skin().label, "A").y);
  ExpectRect(first.rect, {4, 4, 192, expectedHeight}, "wrapped label");
  // One margin of 4 separates the labels, not the sum of both.
  EXPECT_FLOAT_EQ(Must("Next").rect.y, 4 + expectedHeight + 4);
}

TEST_F(GuiTest, RowsShareTheirSpareWidthAmongTheChildrenThatStretch) {
  Vec2 left{}, right{};
  Script([&](Gui& g) {
    left = g.CalcSize(g.Skin().label, "left");
    right = g.CalcSize(g.Skin().label, "right");
    g.BeginArea({0, 0, 400, 100});
    g.BeginHorizontal();
    g.Box("x", {Width(100)});
    g.Label("left");
    g.Label("right");
    g.EndHorizontal();
    g.EndArea();
  });
  Frame(2);
  // Margins of 4 on every control, neighbours sharing theirs: 4 + 4 + 4 + 4 of the 400. The
  // fixed box keeps its 100; the two labels split what their natural widths leave over.
  const float half = (400 - 16 - 100 - left.x - right.x) / 2;
  ASSERT_GT(half, 0);
  const GuiDrawCommand& box = Must("x");
  EXPECT_FLOAT_EQ(box.rect.x, 4);
  EXPECT_FLOAT_EQ(box.rect.width, 100);
  const GuiDrawCommand& l = Must("left");
  const GuiDrawCommand& r = Must("right");
  ExpectRect(l.rect, {108, 4, left.x + half, left.y}, "left label");
  ExpectRect(r.rect, {108 + left.x + half + 4, 4, right.x + half, right.y}, "right label");
}

}  // namespace
}  // namespace engine::testing
