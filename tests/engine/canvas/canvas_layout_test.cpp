/*
 * Checks where canvas elements end up on the screen, in which order they draw and what text they
 * show. The tests set up elements through the fixture or the engine, then read the draw list, so
 * they see the resolved rectangle, corners, rotation or colour runs and not just the fields that
 * were set. After a change, such as a new screen size or parent, they query again, which shows
 * that the layout follows. Coordinates start at the bottom left with y going up.
 */
#include <gtest/gtest.h>

#include "canvas_fixture.h"
#include "engine/core/game_object.h"
#include "engine/core/object_template.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"

namespace engine::testing {
namespace {

TEST_F(CanvasTest, AnchorsAndPivotsResolveToTheScreen) {
  struct Case {
    const char* name;
    Vec2 anchor;  // also the pivot
    Vec2 anchored;  // offset of the pivot from the anchor
    Rect expected;  // bottom-left origin
  };
  const Vec2 size{100, 50};
  // For the top right case the anchor lies at (800, 600) and the offset (-10, -20) puts the pivot
  // at (790, 580). The pivot is the element's own top right corner, so its bottom left is (690,
  // 530), which is W - 110 and H - 70.
  const Case cases[] = {
      {"bottom left", {0, 0}, {10, 20}, {10, 20, 100, 50}},
      {"bottom right", {1, 0}, {-10, 20}, {W - 10 - 100, 20, 100, 50}},
      {"top left", {0, 1}, {10, -20}, {10, H - 20 - 50, 100, 50}},
      {"top right", {1, 1}, {-10, -20}, {W - 110, H - 70, 100, 50}},
      {"centre", {0.5f, 0.5f}, {0, 0}, {W / 2 - 50, H / 2 - 25, 100, 50}},
  };
  for (const Case& c : cases) {
    // The position given here is provisional, since the anchored position set next decides the
    // place.
    Image& image = AddImage(c.name, c.anchor, c.anchor, size, {0, 0});
    image.Object().GetComponent<RectTransform>()->SetAnchoredPosition(c.anchored);
  }
  for (const Case& c : cases) {
    const CanvasDrawItem* item = Item(c.name);
    ASSERT_NE(item, nullptr) << c.name;
    ExpectRect(item->rect, c.expected, c.name);
    // Corner 0 is the bottom left and corner 2 the one diagonally opposite.
    EXPECT_EQ(item->corners[0], Vec2(c.expected.x, c.expected.y)) << c.name;
    EXPECT_EQ(item->corners[2], Vec2(c.expected.xMax(), c.expected.yMax())) << c.name;
  }

  // On a bigger screen every element keeps its place relative to its anchors.
  engine_.GetDisplay().SetScreenSize(1024, 768);
  // Only the anchor moves, to (1024, 768), while the offset and size stay: the left edge is 1024 -
  // 10 - 100 = 914.
  ExpectRect(Item("top right")->rect, {1024 - 110, 768 - 70, 100, 50}, "top right after a resize");
  ExpectRect(Item("bottom left")->rect, {10, 20, 100, 50}, "bottom left after a resize");
  ExpectRect(Item("centre")->rect, {512 - 50, 384 - 25, 100, 50}, "centre after a resize");
}

TEST_F(CanvasTest, PlacedByPositionTheAnchoredPositionFollows) {
  // The HUD's way: anchors (1, 0), pivot (1, 0), the pivot put at a screen point.
  Image& fire = AddImage("Fire", {1, 0}, {1, 0}, {100, 100}, {W - 110, 110});
  const CanvasDrawItem* item = Item("Fire");
  ASSERT_NE(item, nullptr);
  // The pivot at (690, 110) is the bottom right corner, so the left edge is 690 - 100 = 590. Its
  // anchor is the screen corner (800, 0), hence the anchored x of 690 - 800 = -110 below.
  ExpectRect(item->rect, {W - 210, 110, 100, 100}, "fire button");
  EXPECT_EQ(fire.Object().GetComponent<RectTransform>()->AnchoredPosition(), Vec2(-110, 110));

  // Stretched anchors add the parent's size between them to the size delta.
  Image& full = AddImage("Full", {0, 0}, {0.5f, 0.5f}, {-20, -20}, {W / 2, H / 2});
  // With anchorMin still at (0, 0) the anchors span the whole screen, so the size is 800 - 20 by
  // 600 - 20. Centred on (400, 300), that leaves a margin of 10 on each side.
  full.Object().GetComponent<RectTransform>()->anchorMax = {1, 1};
  ExpectRect(Item("Full")->rect, {10, 10, W - 20, H - 20}, "stretched");
}

TEST_F(CanvasTest, RotationTurnsAboutThePivotCounterClockwise) {
  // Crosshair bars: 1 × 7, pivot at the bottom middle, pointing away from the centre.
  struct Case {
    const char* name;
    float degrees;
    Vec2 at;
    float x0, x1, y0, y1;  // the bounds of the rotated bar
  };
  const float cx = W / 2, cy = H / 2;
  // For the left bar, a quarter turn counter-clockwise swings the upward length to the left, so it
  // runs from x = 393 to 386. Its width of 1 becomes its height, from 299.5 to 300.5.
  const Case cases[] = {
      {"up", 0, {cx, cy + 7}, cx - 0.5f, cx + 0.5f, cy + 7, cy + 14},
      {"down", 180, {cx, cy - 7}, cx - 0.5f, cx + 0.5f, cy - 14, cy - 7},
      {"left", 90, {cx - 7, cy}, cx - 14, cx - 7, cy - 0.5f, cy + 0.5f},
      {"right", -90, {cx + 7, cy}, cx + 7, cx + 14, cy - 0.5f, cy + 0.5f},
  };
  for (const Case& c : cases) {
    Image& bar = AddImage(c.name, {0.5f, 0.5f}, {0.5f, 0}, {1, 7}, c.at);
    // The turn leaves the pivot where AddImage put it, which the last check of the second loop
    // confirms.
    bar.Object().GetTransform().SetLocalEulerAngles({0, 0, c.degrees});
  }
  for (const Case& c : cases) {
    const CanvasDrawItem* item = Item(c.name);
    ASSERT_NE(item, nullptr);
    // The bounds start far outside the screen, so the first corner replaces them. All the corners
    // are needed because a turn changes which of them is leftmost or lowest.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (Vec2 p : item->corners)
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    EXPECT_NEAR(x0, c.x0, 1e-3f) << c.name;
    EXPECT_NEAR(x1, c.x1, 1e-3f) << c.name;
    EXPECT_NEAR(y0, c.y0, 1e-3f) << c.name;
    EXPECT_NEAR(y1, c.y1, 1e-3f) << c.name;
    // Angles are compared as directions: 180 and -180 are the same turn, and a plain subtraction
    // would report a difference of 360.
    EXPECT_NEAR(math::DeltaAngle(item->rotation, c.degrees), 0, 1e-3f) << c.name;
    EXPECT_LE(std::abs(item->rotation), 180.0f) << c.name;
    EXPECT_EQ(item->pivot, c.at) << c.name;
  }
}

TEST_F(CanvasTest, DrawsInSiblingOrderWithChildrenOverParents) {
  Image& a = AddImage("A", {0, 0}, {0, 0}, {10, 10}, {0, 0});
  AddImage("A1", {0, 0}, {0, 0}, {10, 10}, {0, 0}, &a.Object());
  Image& b = AddImage("B", {0, 0}, {0, 0}, {10, 10}, {0, 0});
  Image& hidden = AddImage("Hidden", {0, 0}, {0, 0}, {10, 10}, {0, 0});
  Image& off = AddImage("Off", {0, 0}, {0, 0}, {10, 10}, {0, 0});
  hidden.Object().SetActive(false);
  off.SetEnabled(false);
  // A parent comes first, then its children, then its next sibling. An inactive object and a
  // disabled image are both left out.
  EXPECT_EQ(Order(), (std::vector<std::string>{"A", "A1", "B"}));
  // Index 0 makes B the first sibling, so it draws beneath the others, and A1 moves along with A.
  b.Object().GetTransform().SetSiblingIndex(0);
  EXPECT_EQ(Order(), (std::vector<std::string>{"B", "A", "A1"}));
  hidden.Object().SetActive(true);
  // Hidden kept its sibling place while inactive. Off comes after it but is still disabled, so
  // Hidden is the last one drawn.
  EXPECT_EQ(Order().back(), "Hidden");
  // A canvas that sorts higher draws over this one.
  GameObject* over = engine_.CreateObject("Over");
  over->AddComponent<Canvas>()->sortingOrder = 1;
  GameObject* top = engine_.CreateObject("Top", &over->GetTransform());
  top->AddComponent<Image>();
  // This canvas now sorts at 2 against 1, so the other canvas is drawn first and its only image
  // leads the list.
  canvas_->sortingOrder = 2;
  EXPECT_EQ(Order().front(), "Top");
}

TEST_F(CanvasTest, TextsListTheirColourRunsOrTheirTagsAsTyped) {
  GameObject* o = engine_.CreateObject("Feed", &root_->GetTransform());
  Text* text = o->AddComponent<Text>();
  text->color = Color::White();
  text->text = "<color=#FF0000>Ann</color> killed <color=#0000FF>Bob</color>";
  const CanvasDrawItem* item = Item("Feed");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->kind, CanvasDrawItem::Kind::Text);
  // The two tagged names and the untagged text between them make three runs. ASSERT guards the
  // indexing below. The middle run has no tag and takes the colour of the text component.
  ASSERT_EQ(item->runs.runs.size(), 3u);
  EXPECT_EQ(item->runs.plain, "Ann killed Bob");
  EXPECT_EQ(item->runs.runs[0].color, Color(1, 0, 0, 1));
  EXPECT_EQ(item->runs.runs[1].color, Color::White());
  EXPECT_EQ(item->runs.runs[2].text, "Bob");
  EXPECT_EQ(item->runs.runs[2].color, Color(0, 0, 1, 1));
  text->richText = false;
  // Fetched again because the earlier item describes the text as it was before richText changed.
  item = Item("Feed");
  ASSERT_EQ(item->runs.runs.size(), 1u);
  EXPECT_EQ(item->runs.plain, text->text);
}

TEST_F(CanvasTest, ACopiedElementKeepsItsSettings) {
  GameObject* o = engine_.CreateObject("CashText");
  o->GetTransform().SetParent(&root_->GetTransform(), true);
  Text* text = o->AddComponent<Text>();
  text->fontSize = 22;
  text->color = Color(0.2f, 0.9f, 0.3f, 0.8f);
  text->alignment = TextAnchor::LowerLeft;
  text->richText = false;
  text->lineSpacing = 1.25f;
  text->horizontalOverflow = HorizontalWrapMode::Overflow;
  text->raycastTarget = false;
  // No rect transform was added by hand; the Text component brought it along.
  RectTransform& rt = *o->GetComponent<RectTransform>();
  rt.anchorMin = rt.anchorMax = {0, 0};
  rt.pivot = {0, 0};
  rt.sizeDelta = {200, 50};
  o->GetTransform().SetPosition({115, 10, 0});

  GameObject* copy = engine_.Instantiate(*o, {0, 0, 0}, Quat(1, 0, 0, 0));
  ASSERT_NE(copy, nullptr);
  copy->SetName("AddMoreCashText");
  // The copy is put under the canvas and positioned by hand, in the same way as the original
  // above.
  copy->GetTransform().SetParent(&root_->GetTransform(), true);
  copy->GetTransform().SetPosition({115, 35, 0});
  const Text* t = copy->GetComponent<Text>();
  const RectTransform* r = copy->GetComponent<RectTransform>();
  ASSERT_NE(t, nullptr);
  ASSERT_NE(r, nullptr);
  // The copy could end up with two of these, one copied and one brought along by its Text, so the
  // count matters here.
  EXPECT_EQ(copy->GetComponents<RectTransform>().size(), 1u);
  EXPECT_EQ(t->fontSize, 22);
  EXPECT_EQ(t->color, text->color);
  EXPECT_EQ(t->alignment, TextAnchor::LowerLeft);
  EXPECT_FALSE(t->richText);
  EXPECT_FLOAT_EQ(t->lineSpacing, 1.25f);
  EXPECT_EQ(t->horizontalOverflow, HorizontalWrapMode::Overflow);
  EXPECT_FALSE(t->raycastTarget);
  EXPECT_EQ(r->sizeDelta, Vec2(200, 50));
  EXPECT_EQ(r->pivot, Vec2(0, 0));
  EXPECT_EQ(r->anchorMax, Vec2(0, 0));
  ExpectRect(Item("AddMoreCashText")->rect, {115, 35, 200, 50}, "copy");
  ExpectRect(Item("CashText")->rect, {115, 10, 200, 50}, "original");
  // Changing the original after copying shows that the two share no state.
  text->fontSize = 40;
  EXPECT_EQ(t->fontSize, 22) << "the copy is its own";
}

TEST_F(CanvasTest, ReparentingKeepsTheWorldPositionWhenAsked) {
  Image& shadow = AddImage("Shadow", {0, 1}, {0, 1}, {350, 25}, {11, H - 56});
  Image& main = AddImage("Main", {0, 1}, {0, 1}, {350, 25}, {10, H - 55});
  main.Object().GetTransform().SetParent(&shadow.Object().GetTransform(), true);
  // The pivot is the top left corner at (10, 545), so with a height of 25 the bottom edge lies at
  // 520.
  ExpectRect(Item("Main")->rect, {10, H - 55 - 25, 350, 25}, "kept its place under the shadow");
  EXPECT_EQ(Order(), (std::vector<std::string>{"Shadow", "Main"}));
  // Without keeping the world position the local placement stays, now relative to the new
  // parent's rectangle.
  Image& other = AddImage("Other", {0, 0}, {0, 0}, {100, 100}, {300, 300});
  // Read before the move, while it is still relative to Shadow. Main's pivot at (10, 545) against
  // Shadow's top left corner at (11, 544) gives (-1, 1), so the rectangle expected below starts at
  // x = 299 and y = 300 + 100 + 1 - 25 = 376.
  const Vec2 anchored = main.Object().GetComponent<RectTransform>()->AnchoredPosition();
  main.Object().GetTransform().SetParent(&other.Object().GetTransform(), false);
  const RectTransform& mrt = *main.Object().GetComponent<RectTransform>();
  EXPECT_EQ(mrt.AnchoredPosition(), anchored);
  // anchors (0, 1) of a 100 × 100 parent whose pivot is its bottom-left corner: (0, 100)
  ExpectRect(Item("Main")->rect, {300 + anchored.x, 300 + 100 + anchored.y - 25, 350, 25}, "under the new parent");
}

TEST_F(CanvasTest, TemplatesBuildElementsAndRefuseValuesOutsideAnEnumeration) {
  // The template names its components as strings, so their types are registered before it is
  // instantiated.
  RegisterCanvasComponents(engine_.Types());
  ObjectTemplate label;
  label.name = "Label";
  label.root.name = "Label";
  label.root.components = {
      ComponentSpec{"RectTransform", true,
                    Data(Data::Table{{"sizeDelta", Data::List{200, 40}}, {"pivot", Data::List{0, 1}}})},
      ComponentSpec{
          "Text", true,
          Data(Data::Table{
              {"text", "Hi"}, {"fontSize", 30}, {"alignment", 4}, {"fontStyle", 9}, {"color", Data::List{1, 0, 0}}})},
  };
  engine_.Templates().Add(label);
  // The position is that of the pivot, here the top left corner, so the 40 high label reaches down
  // from 200 to 160.
  GameObject* o = engine_.Instantiate("Label", {100, 200, 0}, Quat(1, 0, 0, 0), &root_->GetTransform());
  ASSERT_NE(o, nullptr);
  const Text* text = o->GetComponent<Text>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "Hi");
  EXPECT_EQ(text->fontSize, 30);
  EXPECT_EQ(text->alignment, TextAnchor::MiddleCenter);
  // A refused number leaves the field at its default and is logged, and the values after it are
  // still applied, as the colour shows.
  EXPECT_EQ(text->fontStyle, FontStyle::Normal) << "9 is no font style";
  EXPECT_TRUE(engine_.GetLog().Contains("Text.fontStyle: 9 is not one of its values"));
  // The template gives three colour numbers, and the alpha becomes 1.
  EXPECT_EQ(text->color, Color(1, 0, 0, 1));
  ExpectRect(Item("Label")->rect, {100, 160, 200, 40}, "from the template");
}

TEST_F(CanvasTest, PixelPerfectSnapsToWholePixels) {
  AddImage("Soft", {0, 0}, {0, 0}, {10, 10}, {10.4f, 20.6f});
  ExpectRect(Item("Soft")->rect, {10.4f, 20.6f, 10, 10}, "as placed");
  canvas_->pixelPerfect = true;
  // Rounding goes to the nearest pixel, so 10.4 becomes 10 while 20.6 becomes 21. The rectangle
  // and the corners have to agree on it.
  ExpectRect(Item("Soft")->rect, {10, 21, 10, 10}, "snapped");
  EXPECT_EQ(Item("Soft")->corners[0], Vec2(10, 21));
}

}  // namespace
}  // namespace engine::testing
