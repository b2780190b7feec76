#pragma once
// The broad phase: a bounding-volume tree over loose ("fat") boxes, kept balanced by rotations.
// A leaf whose shape moves inside its fat box is left alone, so objects that stand still or
// sway a little cost nothing; queries and rays visit about log(n) nodes.
#include <algorithm>
#include <cstdint>
#include <cstring>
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
  // An inner node's children as a walk needs them: for each axis the two boxes' extents side by
  // side (child 0 min, max, child 1 min, max), which load into one vector register so that a ray
  // tests both children at once; and who the children are (a child node, or -1 - item for a
  // leaf). One cache line, so entering a node reads one line, and a leaf is visited without
  // reading its node at all.
  struct alignas(64) Inner {
    float extent[3][4] = {};  // [axis][child 0 min, child 0 max, child 1 min, child 1 max]
    int next[2] = {kNull, kNull};

    void Set(int k, const Aabb& box, int child) {
      for (int axis = 0; axis < 3; ++axis) {
        extent[axis][2 * k] = box.min[axis];
        extent[axis][2 * k + 1] = box.max[axis];
      }
      next[k] = child;
    }
    bool Overlaps(int k, const Aabb& b) const {
      for (int axis = 0; axis < 3; ++axis)
        if (!(extent[axis][2 * k] <= b.max[axis] && extent[axis][2 * k + 1] >= b.min[axis])) return false;
      return true;
    }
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
  // Copies the children of inner node `node` into inner_.
  void SetInner(int node);
  int NextOf(int node) const { return nodes_[node].Leaf() ? -1 - static_cast<int>(nodes_[node].item) : node; }

  std::vector<Node> nodes_;
  std::vector<Inner> inner_;  // indexed like nodes_, kept for the inner nodes
  int root_ = kNull;
  int freeList_ = kNull;
  int leaves_ = 0;
  int insertsSinceRebuild_ = 0;
};

template <class Visit>
void AabbTree::Query(const Aabb& box, Visit&& visit) const {
  if (root_ == kNull || !nodes_[root_].box.Overlaps(box)) return;
  int stack[kMaxDepth];
  int top = 0;
  stack[top++] = NextOf(root_);
  while (top > 0) {
    const int next = stack[--top];
    if (next < 0) {
      if (!visit(static_cast<std::uint32_t>(-1 - next))) return;
      continue;
    }
    const Inner& in = inner_[next];
    if (in.Overlaps(0, box)) stack[top++] = in.next[0];
    if (in.Overlaps(1, box)) stack[top++] = in.next[1];
  }
}

namespace detail {

// Four floats that the compiler keeps in one vector register (SSE on x86, NEON on ARM).
typedef float Float4 __attribute__((vector_size(16)));

inline Float4 Load3(const Vec3& v, float w) { return Float4{v.x, v.y, v.z, w}; }
inline Float4 Min(Float4 a, Float4 b) { return b < a ? b : a; }
inline Float4 Max(Float4 a, Float4 b) { return a < b ? b : a; }

// RayAabb in vector registers: the three slabs of one box at once, or of the two children of an
// inner node at once.
struct RaySlabs {
  Float4 origin, inverse;
  Float4 originX, originY, originZ, inverseX, inverseY, inverseZ;  // each in all four lanes

  RaySlabs(Vec3 o, Vec3 inv)
      : origin(Load3(o, 0)),
        inverse(Load3(inv, 0)),
        originX(Float4{} + o.x),
        originY(Float4{} + o.y),
        originZ(Float4{} + o.z),
        inverseX(Float4{} + inv.x),
        inverseY(Float4{} + inv.y),
        inverseZ(Float4{} + inv.z) {}

  bool Enter(const Aabb& box, float maxDistance, float& enter) const {
    const Float4 t0 = (Load3(box.min, 0) - origin) * inverse;
    const Float4 t1 = (Load3(box.max, 0) - origin) * inverse;
    const Float4 lo = Min(t0, t1), hi = Max(t0, t1);
    const float in = std::max(std::max(lo[0], lo[1]), std::max(lo[2], 0.0f));
    const float out = std::min(std::min(hi[0], hi[1]), std::min(hi[2], maxDistance));
    enter = in;
    return in <= out;
  }

  // Both children of `extent` (as Inner::extent); the same sums and comparisons as Enter, one
  // child in lanes 0 and 1, the other in lanes 2 and 3.
  void EnterBoth(const float (&extent)[3][4], float maxDistance, bool hit[2], float enter[2]) const {
    Float4 x, y, z;
    std::memcpy(&x, extent[0], sizeof x);
    std::memcpy(&y, extent[1], sizeof y);
    std::memcpy(&z, extent[2], sizeof z);
    const Float4 tx = (x - originX) * inverseX, ty = (y - originY) * inverseY, tz = (z - originZ) * inverseZ;
    // Each lane against its pair's other lane: lanes 0 and 2 get (lo, hi) of min and max ends.
    const Float4 sx = __builtin_shufflevector(tx, tx, 1, 0, 3, 2);
    const Float4 sy = __builtin_shufflevector(ty, ty, 1, 0, 3, 2);
    const Float4 sz = __builtin_shufflevector(tz, tz, 1, 0, 3, 2);
    const Float4 loX = Min(tx, sx), loY = Min(ty, sy), loZ = Min(tz, sz);
    const Float4 hiX = Max(tx, sx), hiY = Max(ty, sy), hiZ = Max(tz, sz);
    const Float4 in = Max(Max(loX, loY), Max(loZ, Float4{}));
    const Float4 out = Min(Min(hiX, hiY), Min(hiZ, Float4{} + maxDistance));
    enter[0] = in[0];
    enter[1] = in[2];
    hit[0] = in[0] <= out[0];
    hit[1] = in[2] <= out[2];
  }
};

}  // namespace detail

template <class Visit>
void AabbTree::CastRay(const Ray& ray, float maxDistance, Visit&& visit) const {
  if (root_ == kNull) return;
  const Vec3 inv = SafeInverse(ray.direction);
  const detail::RaySlabs slabs(ray.origin, inv);
  struct Entry {
    int next;  // as Inner::next
    float enter;
  };
  Entry stack[kMaxDepth];
  int top = 0;
  float enter = 0;
  if (!slabs.Enter(nodes_[root_].box, maxDistance, enter)) return;
  stack[top++] = {NextOf(root_), enter};
  while (top > 0) {
    Entry e = stack[--top];
    if (e.enter > maxDistance) continue;  // pruned by a nearer hit found meanwhile
    if (e.next < 0) {
      if (!visit(static_cast<std::uint32_t>(-1 - e.next), maxDistance)) return;
      continue;
    }
    const Inner& in = inner_[e.next];
    bool hit[2];
    float t[2];
    slabs.EnterBoth(in.extent, maxDistance, hit, t);
    // Push the farther child first so that the nearer one is walked first.
    if (hit[0] && hit[1]) {
      if (t[0] <= t[1]) {
        stack[top++] = {in.next[1], t[1]};
        stack[top++] = {in.next[0], t[0]};
      } else {
        stack[top++] = {in.next[0], t[0]};
        stack[top++] = {in.next[1], t[1]};
      }
    } else if (hit[0]) {
      stack[top++] = {in.next[0], t[0]};
    } else if (hit[1]) {
      stack[top++] = {in.next[1], t[1]};
    }
  }
}

}  // namespace engine::physics
