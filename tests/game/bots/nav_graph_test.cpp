// The walking graph on small worlds described by a height per cell: walls, a step too high to
// walk up, a ramp, a drop and a ladder.
#include "game/bots/nav_graph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/random.h"

namespace game::bots {
namespace {

// Builds walking graphs over small made-up worlds and checks which routes they allow. A probe
// tells the builder about floors, standing room and clear lines; Nearest then turns points into
// nodes, Path joins them, and the tests look at the nodes and link kinds on the way. The worlds
// are height functions over 10 x 10 cells, except the last, which has a probe of its own.
constexpr float kWall = 1e6f;

// A 10 x 10 world of 1-unit cells; a cell's height is its floor, kWall a solid column.
class HeightWorld final : public NavProbe {
 public:
  explicit HeightWorld(std::function<float(int, int)> height) : height_(std::move(height)) {}

  // Rounds down to a cell, so (5.9, 0.2) is cell (5, 0). Anything outside the ten cells is wall,
  // which closes the world at its edges.
  float At(float x, float z) const {
    const int i = static_cast<int>(std::floor(x)), j = static_cast<int>(std::floor(z));
    if (i < 0 || j < 0 || i >= 10 || j >= 10) return kWall;
    return height_(i, j);
  }
  std::vector<float> Floors(float x, float z, float top, float /*bottom*/) const override {
    const float h = At(x, z);
    // A wall column still reports a floor, at the top of the scan; Standable is what refuses it.
    return h == kWall ? std::vector<float>{top} : std::vector<float>{h};
  }
  bool Standable(engine::Vec3 floor) const override { return At(floor.x, floor.z) != kWall; }
  // Blocked where the line passes below a floor (a wall or the face of a step).
  bool Clear(engine::Vec3 a, engine::Vec3 b) const override {
    // Samples 21 points, both ends included. A line lying exactly on a floor is clear, since only
    // points below it block.
    for (int s = 0; s <= 20; ++s) {
      const engine::Vec3 p = a + (b - a) * (static_cast<float>(s) / 20.0f);
      if (p.y < At(p.x, p.z)) return false;
    }
    return true;
  }

 private:
  std::function<float(int, int)> height_;
};

NavGraph Build(const HeightWorld& world, std::vector<LadderSpan> ladders = {}) {
  return NavGraph::Build({.minX = 0, .minZ = 0, .maxX = 9.99f, .maxZ = 9.99f, .bottom = -1, .top = 20, .cell = 1},
                         world, ladders);
}

std::vector<int> PathBetween(const NavGraph& g, engine::Vec3 from, engine::Vec3 to) {
  // Nearest gives -1 where no node is near, and a path from -1 is empty, so an empty result can
  // also mean a misplaced point.
  return g.Path(g.Nearest(from), g.Nearest(to));
}

TEST(NavGraphTest, PathsGoAroundAWallAndNeverThroughIt) {
  // Column 5 is solid for z from 0 to 8, which leaves only cells 8 and 9 to cross by.
  const HeightWorld world([](int i, int j) { return i == 5 && j < 8 ? kWall : 0.0f; });
  const NavGraph g = Build(world);
  const std::vector<int> path = PathBetween(g, {1.5f, 0, 1.5f}, {8.5f, 0, 1.5f});
  ASSERT_FALSE(path.empty());
  bool passedTheEnd = false;
  for (std::size_t k = 0; k < path.size(); ++k) {
    const engine::Vec3 p = g.Nodes()[static_cast<std::size_t>(path[k])].position;
    EXPECT_NE(world.At(p.x, p.z), kWall);
    if (p.z > 8) passedTheEnd = true;
    if (k > 0) {
      EXPECT_NE(g.LinkBetween(path[k - 1], path[k]), nullptr);
    }
  }
  EXPECT_TRUE(passedTheEnd);
}

TEST(NavGraphTest, AStepTooHighIsOnlyDroppedDownAndARampIsWalkedBothWays) {
  const HeightWorld step([](int i, int) { return i >= 5 ? 1.0f : 0.0f; });
  const NavGraph g = Build(step);
  EXPECT_TRUE(PathBetween(g, {2.5f, 0, 2.5f}, {7.5f, 1, 2.5f}).empty());
  const std::vector<int> down = PathBetween(g, {7.5f, 1, 2.5f}, {2.5f, 0, 2.5f});
  ASSERT_GE(down.size(), 2u);
  bool dropped = false;
  for (std::size_t k = 1; k < down.size(); ++k)
    dropped = dropped || g.LinkBetween(down[k - 1], down[k])->kind == NavGraph::Link::Drop;
  EXPECT_TRUE(dropped);

  // Each cell is 0.3 above the last, 2.7 in all: higher than the step of 1 that could not be
  // climbed, but in small rises.
  const HeightWorld ramp([](int i, int) { return 0.3f * static_cast<float>(i); });
  const NavGraph r = Build(ramp);
  EXPECT_FALSE(PathBetween(r, {0.5f, 0, 4.5f}, {9.5f, 2.7f, 4.5f}).empty());
  EXPECT_FALSE(PathBetween(r, {9.5f, 2.7f, 4.5f}, {0.5f, 0, 4.5f}).empty());
}

TEST(NavGraphTest, ALadderJoinsAPlatformOtherwiseOutOfReach) {
  const HeightWorld platform([](int i, int) { return i >= 5 ? 3.0f : 0.0f; });
  const NavGraph without = Build(platform);
  EXPECT_TRUE(PathBetween(without, {1.5f, 0, 5.5f}, {8.5f, 3, 5.5f}).empty());
  // The ladder's foot is in cell 4 on the ground, its top in cell 5 on the platform 3 units up.
  const NavGraph g = Build(platform, {{{4.4f, 0, 5.5f}, {5.6f, 3, 5.5f}}});
  const std::vector<int> up = PathBetween(g, {1.5f, 0, 5.5f}, {8.5f, 3, 5.5f});
  ASSERT_FALSE(up.empty());
  bool climbed = false;
  for (std::size_t k = 1; k < up.size(); ++k)
    climbed = climbed || g.LinkBetween(up[k - 1], up[k])->kind == NavGraph::Link::Ladder;
  EXPECT_TRUE(climbed);
  // The platform and the ground are one component now: a roaming goal may lie on either.
  engine::Random random(3);
  const int start = g.Nearest({1.5f, 0, 5.5f});
  bool high = false;
  for (int k = 0; k < 200 && !high; ++k)
    high = g.Nodes()[static_cast<std::size_t>(g.RandomNodeLike(start, random))].position.y > 2;
  EXPECT_TRUE(high);
}

TEST(NavGraphTest, TwoFloorsInOneColumnAreTwoNodesAndFarOrBadPointsHaveNone) {
  // A probe reporting a roof at 4 over every floor.
  class TwoStorey final : public NavProbe {
    std::vector<float> Floors(float, float, float, float) const override { return {4, 0}; }
    bool Standable(engine::Vec3) const override { return true; }
    // Storeys 4 apart are never clear of each other, so no walk joins them and the path between
    // them below is empty.
    bool Clear(engine::Vec3 a, engine::Vec3 b) const override { return std::abs(a.y - b.y) < 1; }
  } probe;
  const NavGraph g =
      NavGraph::Build({.minX = 0, .minZ = 0, .maxX = 2.9f, .maxZ = 2.9f, .bottom = -1, .top = 10, .cell = 1}, probe);
  // Cells of 1 from 0 to 2.9 make three columns each way, with two floors in each: 3 x 3 x 2 = 18.
  EXPECT_EQ(g.Nodes().size(), 18u);
  EXPECT_EQ(g.Nodes()[static_cast<std::size_t>(g.Nearest({1.5f, 3.6f, 1.5f}))].position.y, 4);
  EXPECT_EQ(g.Nodes()[static_cast<std::size_t>(g.Nearest({1.5f, 0.2f, 1.5f}))].position.y, 0);
  EXPECT_TRUE(g.Path(g.Nearest({0.5f, 0, 0.5f}), g.Nearest({0.5f, 4, 0.5f})).empty());
  EXPECT_EQ(g.Nearest({40, 0, 40}), -1);
  EXPECT_EQ(g.Nearest({NAN, 0, 0}), -1);
  EXPECT_TRUE(g.Path(-1, 0).empty());
}

}  // namespace
}  // namespace game::bots
