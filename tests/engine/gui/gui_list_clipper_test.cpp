#include "engine/gui/gui_list_clipper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "gui_fixture.h"

namespace engine::testing {
namespace {

std::string Item(int i) { return "Item " + std::to_string(i); }

class GuiListClipperTest : public GuiTest {
 protected:
  // A laid-out list of buttons in a view 200 pixels high, and a label below the view.
  void LaidOutList(float itemHeight) {
    Script([this, itemHeight](Gui& g) {
      g.BeginArea({0, 0, 400, 400});
      scroll_ = g.BeginScrollView(scroll_, false, true, {layout::Height(200)});
      GuiListClipper clipper(g, count_, itemHeight);
      while (clipper.Step())
        if (g.Button(Item(clipper.Index()))) clicked_.push_back(clipper.Index());
      g.EndScrollView();
      g.Label("below");
      g.EndArea();
    });
  }
  std::vector<int> DrawnItems() const {
    std::vector<int> out;
    for (int i = 0; i < count_; ++i)
      if (Drawn(Item(i)) != nullptr) out.push_back(i);
    return out;
  }
  Rect VerticalThumb() const {
    for (const GuiDrawCommand& c : gui_.LastDrawList())
      if (c.kind == GuiControlKind::ScrollbarThumb) return c.rect;
    return {};
  }
  Gui& gui_ = engine_.Get<Gui>();
  int count_ = 100;
  Vec2 scroll_{0, 0};
  std::vector<int> clicked_;
};

TEST_F(GuiListClipperTest, ALaidOutListDrawsTheItemsInViewWhereTheWholeListWouldPutThem) {
  // Measured: the first frame draws every item, and the list is clipped from then on.
  LaidOutList(0);
  Frame();
  ASSERT_EQ(DrawnItems().size(), 100u);
  std::vector<Rect> all;
  for (int i = 0; i < count_; ++i) all.push_back(Must(Item(i)).rect);
  const Rect thumb = VerticalThumb(), below = Must("below").rect;
  const float stride = all[1].y - all[0].y;
  ASSERT_GT(stride, 0);
  Frame();
  const std::vector<int> top = DrawnItems();
  ASSERT_FALSE(top.empty());
  EXPECT_EQ(top.front(), 0);
  EXPECT_LE(top.size(), static_cast<std::size_t>(200 / stride) + 2);
  for (int i : top) ExpectRect(Must(Item(i)).rect, all[static_cast<std::size_t>(i)], "an item at the top");
  ExpectRect(VerticalThumb(), thumb, "the content keeps its height");
  ExpectRect(Must("below").rect, below, "what follows the view stays");

  // Scrolled into the middle: the items there, at their places less the scroll.
  scroll_.y = stride * 50 + 3;
  Frame();
  const std::vector<int> middle = DrawnItems();
  ASSERT_FALSE(middle.empty());
  EXPECT_GE(middle.front(), 49);
  EXPECT_LE(middle.back(), 50 + static_cast<int>(std::ceil(200 / stride)));
  EXPECT_NE(std::find(middle.begin(), middle.end(), 52), middle.end());
  for (int i : middle) EXPECT_FLOAT_EQ(Must(Item(i)).rect.y, all[static_cast<std::size_t>(i)].y - scroll_.y) << i;

  // A press reaches the item under it, and nothing reports a layout that differs.
  ASSERT_TRUE(gui_automation::PressButton(gui_, Item(52)));
  Frame();
  EXPECT_EQ(clicked_, std::vector<int>{52});
  scroll_.y = 1e9f;  // past the end: the view shows the last items
  Frame(2);
  EXPECT_NE(Drawn(Item(99)), nullptr);
  EXPECT_EQ(Drawn(Item(50)), nullptr);
  ExpectRect(Must("below").rect, below, "the content keeps its height at the end too");
  for (const Log::Line& line : engine_.GetLog().Lines()) ADD_FAILURE() << line.text;
}

TEST_F(GuiListClipperTest, AGivenItemHeightPlacesItemsAlikeAndDraggingTheBarKeepsPassesAlike) {
  // The distance the measuring run finds, given up front.
  LaidOutList(0);
  Frame();
  const float stride = Must(Item(1)).rect.y - Must(Item(0)).rect.y;
  const Rect item3 = Must(Item(3)).rect;
  for (GameObject* root : engine_.Roots()) engine_.DestroyImmediate(root);
  LaidOutList(stride);
  Frame(2);  // the first frame of a view does not know its size yet
  EXPECT_EQ(Drawn(Item(99)), nullptr);
  ExpectRect(Must(Item(3)).rect, item3, "item 3");

  // The thumb dragged down: the scroll changes within the pass of the drag.
  const Rect thumb = VerticalThumb();
  const Vec2 grab{thumb.x + thumb.width / 2, thumb.y + 5};
  PointerAt(grab);
  input().SetPointerButton(0, true);
  Frame();
  for (int step = 1; step <= 3; ++step) {
    PointerAt({grab.x, grab.y + 30.0f * static_cast<float>(step)});
    Frame();
  }
  input().SetPointerButton(0, false);
  Frame();
  EXPECT_GT(scroll_.y, 0);
  EXPECT_EQ(Drawn(Item(0)), nullptr);
  const std::vector<int> shown = DrawnItems();
  ASSERT_FALSE(shown.empty());
  EXPECT_NEAR(Must(Item(shown[1])).rect.y - Must(Item(shown[0])).rect.y, stride, 1e-3f);
  for (const Log::Line& line : engine_.GetLog().Lines()) ADD_FAILURE() << line.text;
}

TEST_F(GuiListClipperTest, ExplicitViewsGetTheRangeTheyShowAndNoViewShowsEverything) {
  struct Case {
    float scroll;
    int first, end;
  };
  int first = -1, end = -1, outsideEnd = -1;
  float scroll = 0;
  Script([&](Gui& g) {
    g.BeginScrollView({10, 10, 200, 100}, {0, scroll}, {0, 0, 180, 1000});
    GuiListClipper clipper(g, 50, 20);
    while (clipper.Step()) g.Label({0, 20.0f * static_cast<float>(clipper.Index()), 100, 20}, Item(clipper.Index()));
    first = clipper.First();
    end = clipper.End();
    g.EndScrollView();
    GuiListClipper outside(g, 7, 20);
    while (outside.Step()) {
    }
    outsideEnd = outside.End();
  });
  for (const Case& c : {Case{0, 0, 5}, Case{30, 1, 7}, Case{900, 45, 50}}) {
    scroll = c.scroll;
    Frame();
    EXPECT_EQ(first, c.first) << c.scroll;
    EXPECT_EQ(end, c.end) << c.scroll;
    EXPECT_NE(Drawn(Item(c.first)), nullptr) << c.scroll;
    EXPECT_EQ(Drawn(Item(c.end)), nullptr) << c.scroll;
  }
  EXPECT_EQ(outsideEnd, 7);
}

}  // namespace
}  // namespace engine::testing
