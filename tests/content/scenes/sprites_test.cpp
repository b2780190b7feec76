#include <gtest/gtest.h>

#include "content/sprite.h"

namespace content {
namespace {

TEST(Sprites, CloseIconIsARoundFaceWithACross) {
  const engine::Color face{0.5f, 0, 0, 1}, cross{1, 1, 1, 1};
  const Sprite s = MakeCloseIcon("x", 25, face, cross);
  ASSERT_EQ(s.rgba.size(), 25u * 25u * 4u);
  EXPECT_EQ(s.Pixel(0, 0).a, 0.0f);  // corners outside the face
  EXPECT_EQ(s.Pixel(24, 24).a, 0.0f);
  EXPECT_EQ(s.Pixel(12, 12), cross);  // the centre is on both strokes
  EXPECT_EQ(s.Pixel(8, 8), cross);  // on a diagonal
  EXPECT_EQ(s.Pixel(12, 4).r, 128 / 255.0f);  // above the centre, off the strokes: the face
  // Symmetric under a mirror.
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 25; ++x) ASSERT_EQ(s.Pixel(x, y), s.Pixel(24 - x, y)) << x << "," << y;
}

TEST(Sprites, PanelHasABorderAndRoundCorners) {
  const Sprite s = MakePanel("p", 20, 10, {0, 0, 1, 1}, {1, 0, 0, 1}, 3);
  EXPECT_EQ(s.Pixel(0, 0).a, 0.0f);
  EXPECT_EQ(s.Pixel(10, 0), (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(s.Pixel(10, 5), (engine::Color{0, 0, 1, 1}));
  EXPECT_EQ(s.Pixel(19, 5), (engine::Color{1, 0, 0, 1}));
}

TEST(Sprites, MapPreviewShowsBoxesByTagAndHeightAndMarksThePoints) {
  MapData map;
  map.boxes.push_back({"Floor", {0, -0.5f, 0}, {0, 0, 0}, {20, 1, 10}, "Untagged"});
  map.boxes.push_back({"Crate", {-5, 1, 0}, {0, 0, 0}, {2, 2, 2}, "Wood"});
  map.boxes.push_back({"Pipe", {5, 2, 0}, {0, 0, 0}, {2, 4, 2}, "Metal"});
  map.spawnPoints.push_back({"TeamASpawn1", {-8, 0, 3}, {0, 0, 0}});
  map.spawnPoints.push_back({"TeamBSpawn1", {8, 0, -3}, {0, 0, 0}});
  const Sprite s = MakeMapPreview("preview/Test", map, 200, 100);
  ASSERT_EQ(s.width, 200);
  // The floor fills the image, 0.1 units a pixel; x grows east, y grows south.
  const engine::Color floor = s.Pixel(100, 20), crate = s.Pixel(50, 50), pipe = s.Pixel(150, 50);
  EXPECT_NEAR(floor.r, floor.b, 0.05f);  // concrete is grey
  EXPECT_GT(crate.r, crate.b + 0.1f);  // wood is brown
  EXPECT_GT(pipe.b, pipe.r + 0.05f);  // metal is blue-grey
  EXPECT_GT(pipe.b, floor.b);  // and higher, so lighter
  const engine::Color teamA = s.Pixel(20, 20), teamB = s.Pixel(180, 80);
  EXPECT_GT(teamA.b, teamA.g);
  EXPECT_GT(teamB.g, teamB.r);
}

TEST(Sprites, APreviewCeilingLeavesTheRoofOut) {
  MapData hall;
  hall.boxes.push_back({"Floor", {0, -0.5f, 0}, {0, 0, 0}, {20, 1, 10}, "Untagged"});
  hall.boxes.push_back({"Ceiling", {0, 6.5f, 0}, {0, 0, 0}, {20, 1, 10}, "Metal"});
  hall.boxes.push_back({"Crate", {0, 1, 0}, {0, 0, 0}, {2, 2, 2}, "Wood"});
  const Sprite roofed = MakeMapPreview("a", hall, 200, 100);
  hall.previewCeiling = 5;
  const Sprite open = MakeMapPreview("b", hall, 200, 100);
  EXPECT_EQ(roofed.Pixel(100, 50), roofed.Pixel(30, 50));  // the roof hides the crate
  EXPECT_NE(open.Pixel(100, 50), open.Pixel(30, 50));  // the crate stands on the floor
  EXPECT_GT(open.Pixel(100, 50).r, open.Pixel(100, 50).b + 0.1f);
}

TEST(Sprites, ATurnedBoxCoversItsTurnedGroundPlan) {
  MapData map;
  map.boxes.push_back({"Floor", {0, -0.5f, 0}, {0, 0, 0}, {20, 1, 10}, "Untagged"});
  // Four long along x before the quarter turn, so four long along z after it.
  map.boxes.push_back({"Beam", {0, 1, 0}, {0, 90, 0}, {4, 2, 0.5f}, "Wood"});
  const Sprite s = MakeMapPreview("turned", map, 200, 100);
  const engine::Color alongZ = s.Pixel(100, 35), alongX = s.Pixel(115, 50), floor = s.Pixel(100, 5);
  EXPECT_GT(alongZ.r, alongZ.b + 0.1f);  // 1.45 north of the centre: on the beam
  EXPECT_EQ(alongX, floor);  // 1.55 east of it: where the beam lay before its turn, the floor
}

}  // namespace
}  // namespace content
