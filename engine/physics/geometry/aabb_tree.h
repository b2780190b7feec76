#pragma once
// The broad phase: a bounding-volume tree over loose ("fat") boxes, kept balanced by rotations.
// A leaf whose shape moves inside its fat box is left alone, so objects that stand still or
// sway a little cost nothing; queries and rays visit about log(n) nodes.
#include <cstdint>
#include <vector>

#include "engine/physics/geometry/raycast.h"
#include "engine/physics/geometry/shapes.h"

namespace engine::physics {

class AabbTree {
 public:
  static constexpr int kNull = -1;

  // Adds an item whose shape has bounds `box`; returns its leaf id.
  int Insert(const Aabb& box, std::uint32_t item, float margin);
  void Remove(int leaf);
  // The item's bounds changed; re-inserts the leaf only when they left its fat box, which is
  // then also stretched by `ahead` (where the item is expected to go next). Returns whether the
  // leaf moved.
  bool Update(int leaf, const Aabb& box, float margin, Vec3 ahead = Vec3(0));

  std::uint32_t Item(int leaf) const { return nodes_[leaf].item; }
  const Aabb& FatBounds(int leaf) const { return nodes_[leaf].box; }
  int LeafCount() const { return leaves_; }
  int Height() const { return root_ == kNull ? 0 : nodes_[root_].height; }
  // Checks every link, height and enclosing box; for tests.
  bool Valid() const;

  // Rebuilds the inner nodes top-down by the surface-area heuristic, which makes a better tree
  // than one grown leaf by leaf. Leaf ids stay valid.
  void Rebuild();
  // Leaves inserted since the last rebuild (moves do not count).
  int InsertsSinceRebuild() const { return insertsSinceRebuild_; }

  // Calls `visit(item)` for every leaf whose fat box overlaps `box`; stops when it returns false.
  template <class Visit>
  void Query(const Aabb& box, Visit&& visit) const;

  // Calls `visit(item, maxDistance)` for every leaf whose fat box the ray enters within
  // `maxDistance`, nearer boxes first. The visitor may shorten `maxDistance` (a closest-hit
  // search), which prunes the rest; it stops the walk by returning false.
  template <class Visit>
  void CastRay(const Ray& ray, float maxDistance, Visit&& visit) const;

 private:
  struct Node {
    Aabb box;
    int parent = kNull;
    int child[2] = {kNull, kNull};
    int height = 0;  // leaves 0; -1 marks a free node
    std::uint32_t item = 0;
    bool Leaf() const { return child[0] == kNull; }
  };
  static constexpr int kMaxDepth = 128;
  // Every leaf box is padded by this much, so that the slab tests, which need not treat a ray
  // lying exactly in a box's face as inside, never cull a shape that the ray touches.
  static constexpr float kPad = 1e-4f;  // a balanced tree of any size that fits in memory is far shallower

  int Allocate();
  void Free(int node);
  void InsertLeaf(int leaf);
  void RemoveLeaf(int leaf);
  void Refit(int from);
  int Balance(int a);
  void ReplaceChild(int parent, int oldChild, int newChild);
  int Build(std::vector<int>& leaves, int begin, int end, int depth);

  std::vector<Node> nodes_;
  int root_ = kNull;
  int freeList_ = kNull;
  int leaves_ = 0;
  int insertsSinceRebuild_ = 0;
};

template <class Visit>
void AabbTree::Query(const Aabb& box, Visit&& visit) const {
  if (root_ == kNull) return;
  int stack[kMaxDepth];
  int top = 0;
  stack[top++] = root_;
  while (top > 0) {
    const Node& n = nodes_[stack[--top]];
    if (!n.box.Overlaps(box)) continue;
    if (n.Leaf()) {
      if (!visit(n.item)) return;
    } else {
      stack[top++] = n.child[0];
      stack[top++] = n.child[1];
    }
  }
}

template <class Visit>
void AabbTree::CastRay(const Ray& ray, float maxDistance, Visit&& visit) const {
  if (root_ == kNull) return;
  const Vec3 inv = SafeInverse(ray.direction);
  struct Entry {
    int node;
    float enter;
  };
  Entry stack[kMaxDepth];
  int top = 0;
  float enter = 0;
  if (!RayAabb(ray.origin, inv, maxDistance, nodes_[root_].box, enter)) return;
  stack[top++] = {root_, enter};
  while (top > 0) {
    Entry e = stack[--top];
    if (e.enter > maxDistance) continue;  // pruned by a nearer hit found meanwhile
    const Node& n = nodes_[e.node];
    if (n.Leaf()) {
      if (!visit(n.item, maxDistance)) return;
      continue;
    }
    float t0 = 0, t1 = 0;
    bool h0 = RayAabb(ray.origin, inv, maxDistance, nodes_[n.child[0]].box, t0);
    bool h1 = RayAabb(ray.origin, inv, maxDistance, nodes_[n.child[1]].box, t1);
    // Push the farther child first so that the nearer one is walked first.
    if (h0 && h1) {
      if (t0 <= t1) {
        stack[top++] = {n.child[1], t1};
        stack[top++] = {n.child[0], t0};
      } else {
        stack[top++] = {n.child[0], t0};
        stack[top++] = {n.child[1], t1};
      }
    } else if (h0) {
      stack[top++] = {n.child[0], t0};
    } else if (h1) {
      stack[top++] = {n.child[1], t1};
    }
  }
}

}  // namespace engine::physics
