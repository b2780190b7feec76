// The broad-phase tree against brute force over random boxes that are added, moved and removed.
#include "engine/physics/geometry/aabb_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>

namespace engine::physics {
namespace {

// The fixture keeps a plain copy of the tree's contents: the exact boxes in `boxes_` and each
// item's leaf handle in `leaves_`, both keyed by item. A test that adds or removes an item must
// change the tree and both maps together, because `leaves_[item]` on a missing key would quietly
// create handle 0.
class AabbTreeTest : public ::testing::Test {
 protected:
  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
  Aabb RandomBox() {
    Vec3 c(Uniform(-50, 50), Uniform(-10, 10), Uniform(-50, 50));
    Vec3 h(Uniform(0.1f, 3), Uniform(0.1f, 3), Uniform(0.1f, 3));
    return {c - h, c + h};
  }
  // The map keeps the tight box while the tree is given the margin too, so the two differ on
  // purpose. The item must be new: adding it again would overwrite its handle and leave the old
  // leaf in the tree.
  void Add(std::uint32_t item) {
    Aabb b = RandomBox();
    boxes_[item] = b;
    leaves_[item] = tree_.Insert(b, item, kMargin);
  }

  static constexpr float kMargin = 0.2f;
  std::mt19937 rng_{5};
  AabbTree tree_;
  std::map<std::uint32_t, Aabb> boxes_;
  std::map<std::uint32_t, int> leaves_;
};

TEST_F(AabbTreeTest, QueriesAndRaysMatchBruteForceThroughChanges) {
  for (std::uint32_t i = 0; i < 600; ++i) Add(i);
  for (std::uint32_t round = 0; round < 4; ++round) {
    // Move some, remove some, add some.
    for (auto& [item, box] : boxes_) {
      // About a third of the boxes move, by up to 1 per axis against a margin of 0.2, so both
      // small and large moves occur. The handle in `leaves_` is used again afterwards, so it has
      // to survive the update.
      if (Uniform(0, 1) < 0.3f) {
        Vec3 d(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1));
        box = {box.min + d, box.max + d};
        tree_.Update(leaves_[item], box, kMargin);
      }
    }
    // Round 0 removes items 0 to 39, round 1 items 50 to 89, and so on up to 189, so each one
    // exists and goes only once.
    for (std::uint32_t item = round * 50; item < round * 50 + 40; ++item) {
      tree_.Remove(leaves_[item]);
      boxes_.erase(item);
      leaves_.erase(item);
    }
    // New items start at 1000, clear of the first 600, and each round has its own 30. A round
    // therefore ends with 10 boxes fewer: 590, 580, 570, 560.
    for (std::uint32_t item = 1000 + round * 30; item < 1000 + round * 30 + 30; ++item) Add(item);
    if (round == 1) tree_.Rebuild();  // later rounds change a rebuilt tree
    ASSERT_TRUE(tree_.Valid());
    ASSERT_EQ(tree_.LeafCount(), static_cast<int>(boxes_.size()));
    // With 590 boxes log2 is cut down to 9, which allows a height of 29; a tree that degenerated
    // into a list would be far beyond that.
    EXPECT_LE(tree_.Height(), 3 * static_cast<int>(std::log2(boxes_.size())) + 2);

    for (int q = 0; q < 50; ++q) {
      Aabb query = RandomBox();
      std::set<std::uint32_t> found;
      tree_.Query(query, [&](std::uint32_t item) {
        found.insert(item);
        return true;
      });
      // Every truly overlapping box is found; everything found overlaps its fat box.
      for (const auto& [item, box] : boxes_) {
        if (box.Overlaps(query)) {
          EXPECT_TRUE(found.count(item)) << item;
        }
      }
      for (std::uint32_t item : found) EXPECT_TRUE(tree_.FatBounds(leaves_[item]).Overlaps(query));

      // Closest box entered by a ray, with the visitor shortening the search as it goes.
      Vec3 from(Uniform(-60, 60), Uniform(-12, 12), Uniform(-60, 60));
      Vec3 dir = glm::normalize(Vec3(Uniform(-1, 1), Uniform(-0.2f, 0.2f), Uniform(-1, 1)));
      Ray ray{from, dir};
      Vec3 inv = SafeInverse(dir);
      float best = 80;
      std::uint32_t bestItem = ~0u;
      tree_.CastRay(ray, 80, [&](std::uint32_t item, float& maxDistance) {
        float t = 0;
        // The tree holds fat boxes, so the visitor tests the exact box itself before it shortens
        // the search.
        if (RayAabb(from, inv, maxDistance, boxes_[item], t) && t < best) {
          best = t;
          bestItem = item;
          maxDistance = t;
        }
        return true;
      });
      float bruteBest = 80;
      // Both searches start from the same limit and the same marker item, so a ray that hits
      // nothing also compares equal.
      std::uint32_t bruteItem = ~0u;
      for (const auto& [item, box] : boxes_) {
        float t = 0;
        if (RayAabb(from, inv, bruteBest, box, t) && t < bruteBest) {
          bruteBest = t;
          bruteItem = item;
        }
      }
      EXPECT_EQ(bestItem, bruteItem);
      EXPECT_FLOAT_EQ(best, bruteBest);
    }
  }
}

TEST_F(AabbTreeTest, SmallMovesStayInTheFatBox) {
  Aabb box{{0, 0, 0}, {1, 1, 1}};
  int leaf = tree_.Insert(box, 7, kMargin);
  // The fat box reaches from -0.2 to 1.2 in x, so a maximum of 1.1 still fits and the next one,
  // 1.5, does not.
  EXPECT_FALSE(tree_.Update(leaf, {{0.1f, 0, 0}, {1.1f, 1, 1}}, kMargin));
  EXPECT_TRUE(tree_.Update(leaf, {{0.5f, 0, 0}, {1.5f, 1, 1}}, kMargin));
  EXPECT_EQ(tree_.Item(leaf), 7u);
  // A re-inserted leaf that is expected to go on along +x gets room ahead, and none behind.
  EXPECT_TRUE(tree_.Update(leaf, {{1.0f, 0, 0}, {2.0f, 1, 1}}, kMargin, {2, 0, 0}));
  EXPECT_NEAR(tree_.FatBounds(leaf).max.x, 2 + kMargin + 2, 1e-3f);
  EXPECT_NEAR(tree_.FatBounds(leaf).min.x, 1 - kMargin, 1e-3f);
  // The fat box now spans 0.8 to 4.2 in x, so 2.5 to 3.5 fits; going back to 0.5 in the next
  // update leaves it.
  EXPECT_FALSE(tree_.Update(leaf, {{2.5f, 0, 0}, {3.5f, 1, 1}}, kMargin, {2, 0, 0}));
  EXPECT_TRUE(tree_.Update(leaf, {{0.5f, 0, 0}, {1.5f, 1, 1}}, kMargin));
  tree_.Remove(leaf);
  EXPECT_EQ(tree_.LeafCount(), 0);
  EXPECT_TRUE(tree_.Valid());
  int visits = 0;
  tree_.Query(box, [&](std::uint32_t) { return ++visits, true; });
  EXPECT_EQ(visits, 0);
}

}  // namespace
}  // namespace engine::physics
