// What the window's GUI pass is given to draw: backgrounds nine-sliced and clipped, canvas
// rectangles turned from the bottom-left to the top-left, glyphs batched by atlas, and images
// packed apart in one atlas.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/canvas/canvas_system.h"
#include "engine/core/engine.h"
#include "engine/gui/gui_types.h"
#include "engine/text/fonts.h"
#include "platform/gles/image_atlas.h"
#include "platform/gles/shelf_packer.h"
#include "platform/gles/ui_mesh_builder.h"

namespace {

using platform::ImageAtlas;
using platform::UiMeshBuilder;
using platform::UiVertex;

engine::EngineOptions Quiet() {
  engine::EngineOptions o;
  o.echoLog = false;
  return o;
}

// Makes tightly packed RGBA rows, four bytes a pixel and fully opaque, as the atlas takes them.
std::vector<std::uint8_t> Solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) {
    px[i] = r, px[i + 1] = g, px[i + 2] = b, px[i + 3] = 255;
  }
  return px;
}

// Starts inside out, with the lows at the largest float and the highs at its negative, so the
// first vertex replaces all four. The other members are set from x0, which must therefore be
// declared first.
struct Bounds {
  float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
};
// Comparing `i - first` with the count avoids adding the two, which would overflow with the
// default count of SIZE_MAX.
Bounds BoundsOf(const std::vector<UiVertex>& v, std::size_t first = 0, std::size_t count = SIZE_MAX) {
  Bounds b;
  for (std::size_t i = first; i < v.size() && i - first < count; ++i) {
    b.x0 = std::min(b.x0, v[i].x), b.x1 = std::max(b.x1, v[i].x);
    b.y0 = std::min(b.y0, v[i].y), b.y1 = std::max(b.y1, v[i].y);
  }
  return b;
}

// The builder is constructed from the engine's fonts and the image atlas, so it must be declared
// after both; that also destroys it before them.
class UiMesh : public ::testing::Test {
 protected:
  UiMesh() : engine_(Quiet()), builder_(engine_.Emplace<engine::Fonts>(), images_) {}
  engine::Engine engine_;
  ImageAtlas images_;
  UiMeshBuilder builder_;
};

TEST_F(UiMesh, ABackgroundIsNineSlicedAndCutAtItsClip) {
  const auto px = Solid(12, 12, 10, 20, 30);
  ASSERT_TRUE(images_.Add("skin/button", 12, 12, px));
  engine::GuiDrawCommand c;
  c.kind = engine::GuiControlKind::Button;
  c.texture = "skin/button";
  c.rect = {100, 50, 80, 40};
  c.clip = {0, 0, 800, 600};
  c.border = {4, 4, 4, 4};
  c.backgroundColor = {1, 0.5f, 0, 1};
  builder_.Begin();
  builder_.AddGui({&c, 1});
  const auto& v = builder_.Mesh().vertices;
  // Nine pieces, each of two triangles without shared vertices, make 54.
  ASSERT_EQ(v.size(), 9u * 6u);
  const Bounds all = BoundsOf(v);
  EXPECT_FLOAT_EQ(all.x0, 100);
  EXPECT_FLOAT_EQ(all.x1, 180);
  EXPECT_FLOAT_EQ(all.y0, 50);
  EXPECT_FLOAT_EQ(all.y1, 90);
  // The top-left corner piece keeps the border's size on screen and in the image.
  const Bounds corner = BoundsOf(v, 0, 6);
  EXPECT_FLOAT_EQ(corner.x1 - corner.x0, 4);
  EXPECT_FLOAT_EQ(corner.y1 - corner.y0, 4);
  const platform::PixelRect* at = images_.Find("skin/button");
  ASSERT_NE(at, nullptr);
  // Texture coordinates are fractions of the whole atlas, so they are scaled by its width to
  // compare with the image's pixel position.
  EXPECT_NEAR(v[0].u * ImageAtlas::kWidth, static_cast<float>(at->x), 1e-3);
  EXPECT_EQ(v[0].r, 255);
  // Half of 255 is 127.5, which rounds up to 128.
  EXPECT_EQ(v[0].g, 128);
  EXPECT_EQ(v[0].b, 0);
  EXPECT_EQ(v[0].glyph, 0);

  // Clipped to its left half: nothing right of x 140, and the image is cut, not squeezed.
  c.clip = {0, 0, 140, 600};
  // Begin drops the mesh of the previous pass; without it the pieces would add up.
  builder_.Begin();
  builder_.AddGui({&c, 1});
  const auto& cut = builder_.Mesh().vertices;
  // The columns run from x 100 to 104, 104 to 176 and 176 to 180. A clip at 140 removes the last
  // and shortens the middle one, leaving two columns of three pieces.
  EXPECT_EQ(cut.size(), 6u * 6u) << "the right column is clipped away whole";
  EXPECT_FLOAT_EQ(BoundsOf(cut).x1, 140);
  // A name with no image, or a rectangle with NaN in it, draws nothing.
  c.texture = "skin/none";
  engine::GuiDrawCommand broken = c;
  // Given an image that does exist, so that only the NaN width can be why it draws nothing.
  broken.texture = "skin/button";
  broken.rect.width = std::numeric_limits<float>::quiet_NaN();
  const engine::GuiDrawCommand both[] = {c, broken};
  builder_.Begin();
  builder_.AddGui(both);
  EXPECT_TRUE(builder_.Mesh().vertices.empty());
}

// Two font sizes need two glyph atlases, hence two batches. The space in "Play Now" makes no quad,
// so the counts are 7 and 4 glyphs of 6 vertices each.
TEST_F(UiMesh, TextGoesIntoOneBatchPerGlyphAtlasInsideItsContentRectangle) {
  engine::GuiDrawCommand label;
  label.kind = engine::GuiControlKind::Label;
  label.text = "Play Now";
  label.rect = label.contentRect = {200, 100, 300, 40};
  label.clip = {0, 0, 800, 600};
  label.fontSize = 20;
  label.textColor = {1, 1, 1, 1};
  engine::GuiDrawCommand small = label;
  small.text = "Quit";
  small.fontSize = 12;
  small.rect = small.contentRect = {200, 200, 300, 40};
  const engine::GuiDrawCommand both[] = {label, small};
  builder_.Begin();
  builder_.AddGui(both);
  const platform::UiMesh& mesh = builder_.Mesh();
  // "Play Now" has seven inked glyphs, "Quit" four.
  ASSERT_EQ(mesh.vertices.size(), 11u * 6u);
  ASSERT_EQ(mesh.batches.size(), 2u);
  EXPECT_NE(mesh.batches[0].glyphs, mesh.batches[1].glyphs);
  EXPECT_EQ(mesh.batches[0].vertexCount, 7u * 6u);
  EXPECT_TRUE(std::all_of(mesh.vertices.begin(), mesh.vertices.end(), [](const UiVertex& v) { return v.glyph == 1; }));
  // The first batch's 42 vertices are the larger label, which must stay within x 200 to 500 and y
  // 100 to 140.
  const Bounds first = BoundsOf(mesh.vertices, 0, 7 * 6);
  EXPECT_GE(first.x0, 200);
  EXPECT_LE(first.x1, 500);
  EXPECT_GE(first.y0, 100);
  EXPECT_LE(first.y1, 140);
  EXPECT_EQ(builder_.GlyphAtlases().size(), 2u);
}

// The flat item spans y 20 to 70 from the bottom of a 600 tall screen, so from the top it spans
// 530 to 580. It sets no sprite name and is still drawn; the item left out is the one that names
// an absent image.
TEST_F(UiMesh, CanvasRectanglesTurnFromTheBottomLeftToTheTopLeft) {
  const auto px = Solid(8, 4, 200, 0, 0);
  ASSERT_TRUE(images_.Add("preview/Harbour", 8, 4, px));
  engine::CanvasDrawItem flat;
  flat.kind = engine::CanvasDrawItem::Kind::Image;
  flat.rect = {10, 20, 100, 50};  // bottom-left origin on a 600 tall screen
  flat.color = {0, 1, 0, 1};
  engine::CanvasDrawItem turned = flat;
  turned.rect = {300, 300, 100, 100};
  turned.pivot = {350, 350};
  turned.rotation = 90;
  engine::CanvasDrawItem missing = flat;
  missing.sprite.name = "preview/None";
  const engine::CanvasDrawItem items[] = {flat, turned, missing};
  builder_.Begin();
  builder_.AddCanvas(items, 600);
  const auto& v = builder_.Mesh().vertices;
  ASSERT_EQ(v.size(), 12u) << "an item whose image is missing is left out";
  const Bounds a = BoundsOf(v, 0, 6);
  EXPECT_FLOAT_EQ(a.x0, 10);
  EXPECT_FLOAT_EQ(a.x1, 110);
  EXPECT_FLOAT_EQ(a.y0, 600 - 70);
  EXPECT_FLOAT_EQ(a.y1, 600 - 20);
  EXPECT_EQ(v[0].g, 255);
  // Turned a quarter about its centre, a square covers the same square; its first corner (the
  // top-left before turning) is now at the bottom-left on screen.
  const Bounds b = BoundsOf(v, 6, 6);
  // The square spans y 300 to 400 from the bottom, which is 200 to 300 from the top. Its bounds
  // look the same unturned, so the two checks on v[6] are what prove the turn and its direction:
  // the corner goes from 300,200 to 300,300, counter-clockwise.
  EXPECT_NEAR(b.x0, 300, 1e-3);
  EXPECT_NEAR(b.x1, 400, 1e-3);
  EXPECT_NEAR(b.y0, 200, 1e-3);
  EXPECT_NEAR(b.y1, 300, 1e-3);
  EXPECT_NEAR(v[6].x, 300, 1e-3);
  EXPECT_NEAR(v[6].y, 300, 1e-3);
}

TEST(ImageAtlasPacking, ImagesGetTheirOwnPixelsUntilThereIsNoRoom) {
  ImageAtlas atlas;
  const auto red = Solid(300, 200, 255, 0, 0), blue = Solid(300, 200, 0, 0, 255);
  ASSERT_TRUE(atlas.Add("red", 300, 200, red));
  ASSERT_TRUE(atlas.Add("blue", 300, 200, blue));
  // 100 bytes are offered where 300 x 200 x 4 = 240000 are needed.
  EXPECT_FALSE(atlas.Add("short", 300, 200, std::span(red).first(100))) << "pixels that do not match the size";
  // Adding a known name succeeds without storing anything. The blue pixels offered here would show
  // in the check of red's last pixel below.
  EXPECT_TRUE(atlas.Add("red", 300, 200, blue)) << "a name added again keeps its first image";
  const platform::PixelRect* r = atlas.Find("red");
  const platform::PixelRect* b = atlas.Find("blue");
  ASSERT_TRUE(r && b);
  // The strict comparisons demand at least one free pixel between the images; rectangles that
  // merely share an edge fail.
  const bool apart =
      r->x + r->width < b->x || b->x + b->width < r->x || r->y + r->height < b->y || b->y + b->height < r->y;
  EXPECT_TRUE(apart) << "images overlap or touch";
  auto pixel = [&](int x, int y) {
    return &atlas.Pixels()[(static_cast<std::size_t>(y) * ImageAtlas::kWidth + x) * 4];
  };
  // Red's last pixel and blue's first are the corners where a wrong row length or offset would
  // show.
  EXPECT_EQ(pixel(r->x + 299, r->y + 199)[0], 255);
  EXPECT_EQ(pixel(b->x, b->y)[2], 255);
  EXPECT_EQ(pixel(b->x, b->y)[0], 0);
  EXPECT_EQ(pixel(1, 1)[0], 255) << "the white patch";
  EXPECT_EQ(pixel(1, 1)[1], 255);

  // Two 60 wide boxes do not fit side by side in 100, so each opens its own shelf of 20 rows. That
  // leaves 10 rows, too few for a third.
  platform::ShelfPacker packer(100, 50);
  EXPECT_TRUE(packer.Place(60, 20).has_value());
  EXPECT_TRUE(packer.Place(60, 20).has_value()) << "a second shelf";
  EXPECT_FALSE(packer.Place(60, 20).has_value()) << "no third shelf fits in 50 rows";
  // One row would still fit in height, so the width alone refuses this one.
  EXPECT_FALSE(packer.Place(101, 1).has_value());
}

}  // namespace
