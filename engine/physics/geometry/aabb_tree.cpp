/*
 * Keeps items findable by box or ray in a binary tree whose leaves hold padded boxes and whose
 * inner nodes enclose their two children. Links, heights and boxes live in nodes_, while inner_
 * mirrors the children's boxes for the walks, so a change to a child must reach both. Insertion
 * and removal splice one inner node in or out, then refit and rebalance up to the root. Rebuild
 * discards the inner nodes and builds new ones over the same leaves, which is why leaf ids
 * survive.
 */
#include "engine/physics/geometry/aabb_tree.h"

#include <algorithm>
#include <cstdlib>

namespace engine::physics {

int AabbTree::Allocate() {
  // Both arrays grow together so that one index serves both. Growth may move them, so no reference
  // into nodes_ may be held across this call.
  if (freeList_ == kNull) {
    nodes_.emplace_back();
    inner_.emplace_back();
    return static_cast<int>(nodes_.size()) - 1;
  }
  int index = freeList_;
  // Free nodes are chained through their parent field.
  freeList_ = nodes_[index].parent;
  nodes_[index] = Node{};
  return index;
}

void AabbTree::Free(int node) {
  nodes_[node].height = -1;
  nodes_[node].parent = freeList_;
  freeList_ = node;
}

int AabbTree::Insert(const Aabb& box, std::uint32_t item, float margin) {
  int leaf = Allocate();
  nodes_[leaf].box = box.Expanded(margin + kPad);
  // The item must be set before linking, because SetInner encodes it into the parent's entry.
  nodes_[leaf].item = item;
  nodes_[leaf].height = 0;
  InsertLeaf(leaf);
  ++leaves_;
  ++insertsSinceRebuild_;
  return leaf;
}

void AabbTree::Remove(int leaf) {
  RemoveLeaf(leaf);
  Free(leaf);
  --leaves_;
}

bool AabbTree::Update(int leaf, const Aabb& box, float margin, Vec3 ahead) {
  if (nodes_[leaf].box.Contains(box)) return false;
  // Unlinking keeps the leaf's own node, so its id stays the same. The inner node freed here is
  // the one InsertLeaf takes back.
  RemoveLeaf(leaf);
  nodes_[leaf].box = box.Expanded(margin + kPad).Swept(ahead);
  InsertLeaf(leaf);
  return true;
}

// Changes the downward link alone; callers set the child's parent themselves and refresh inner_
// through SetInner.
void AabbTree::ReplaceChild(int parent, int oldChild, int newChild) {
  if (parent == kNull) {
    root_ = newChild;
    return;
  }
  Node& p = nodes_[parent];
  p.child[p.child[0] == oldChild ? 0 : 1] = newChild;
}

void AabbTree::InsertLeaf(int leaf) {
  if (root_ == kNull) {
    root_ = leaf;
    nodes_[leaf].parent = kNull;
    return;
  }
  // Walk down to the sibling that adds the least surface area to the tree.
  const Aabb box = nodes_[leaf].box;
  int index = root_;
  while (!nodes_[index].Leaf()) {
    const Node& n = nodes_[index];
    float area = n.box.HalfArea();
    float combined = n.box.Union(box).HalfArea();
    float here = 2 * combined;  // a new parent of this node and the leaf
    float inherited = 2 * (combined - area);  // what every level below pays for growing this one
    float cost[2];
    for (int i = 0; i < 2; ++i) {
      const Node& c = nodes_[n.child[i]];
      float grown = c.box.Union(box).HalfArea();
      // A leaf child would get a new parent as large as the union, while an inner child is charged
      // just its growth. With area 10, combined 12 and a leaf child growing to 6, stopping here
      // costs 24 and descending 6 + 4 = 10, so the walk goes down.
      cost[i] = (c.Leaf() ? grown : grown - c.box.HalfArea()) + inherited;
    }
    if (here < cost[0] && here < cost[1]) break;
    index = cost[0] < cost[1] ? n.child[0] : n.child[1];
  }
  int sibling = index;
  int oldParent = nodes_[sibling].parent;
  // This may move nodes_, so only indices and the copied box are carried across it.
  int parent = Allocate();
  nodes_[parent].parent = oldParent;
  nodes_[parent].box = nodes_[sibling].box.Union(box);
  nodes_[parent].height = nodes_[sibling].height + 1;
  nodes_[parent].child[0] = sibling;
  nodes_[parent].child[1] = leaf;
  ReplaceChild(oldParent, sibling, parent);
  nodes_[sibling].parent = parent;
  nodes_[leaf].parent = parent;
  Refit(parent);
}

void AabbTree::RemoveLeaf(int leaf) {
  // A lone leaf has no parent to splice out.
  if (leaf == root_) {
    root_ = kNull;
    return;
  }
  int parent = nodes_[leaf].parent;
  int grand = nodes_[parent].parent;
  int sibling = nodes_[parent].child[0] == leaf ? nodes_[parent].child[1] : nodes_[parent].child[0];
  ReplaceChild(grand, parent, sibling);
  nodes_[sibling].parent = grand;
  Free(parent);
  // With no grandparent the sibling is now the root, and its own box and height are unchanged.
  if (grand != kNull) Refit(grand);
}

// Needs the children's boxes to be final, as it stores copies. A leaf holding item 5 is stored as
// -6, and a walk gets it back as -1 - (-6) = 5.
void AabbTree::SetInner(int node) {
  const Node& n = nodes_[node];
  for (int k = 0; k < 2; ++k) inner_[node].Set(k, nodes_[n.child[k]].box, NextOf(n.child[k]));
}

// Rebalances and refits every node from `from` up to the root.
void AabbTree::Refit(int from) {
  for (int index = from; index != kNull; index = nodes_[index].parent) {
    // The children are already up to date, since the walk goes upward. After a rotation the lifted
    // node takes over as index, so the loop goes on from its parent.
    index = Balance(index);
    Node& n = nodes_[index];
    const Node& a = nodes_[n.child[0]];
    const Node& b = nodes_[n.child[1]];
    n.height = 1 + std::max(a.height, b.height);
    n.box = a.box.Union(b.box);
    SetInner(index);
  }
}

// If one subtree of `ia` is two or more levels taller than the other, lifts the taller one's
// root into the place of `ia`. Returns the node now standing where `ia` stood.
int AabbTree::Balance(int ia) {
  Node& a = nodes_[ia];
  if (a.Leaf() || a.height < 2) return ia;
  int balance = nodes_[a.child[1]].height - nodes_[a.child[0]].height;
  if (balance >= -1 && balance <= 1) return ia;
  // Child heights 1 and 3 give a balance of 2, so child 1 is lifted.
  int taller = balance > 1 ? 1 : 0;  // the side that is lifted
  int ib = a.child[taller];
  int ic = a.child[1 - taller];
  Node& b = nodes_[ib];
  int i0 = b.child[0], i1 = b.child[1];

  // b takes a's place, a becomes b's child; b keeps its taller grandchild, a gets the other.
  b.parent = a.parent;
  ReplaceChild(b.parent, ia, ib);
  a.parent = ib;
  // Keeping the taller grandchild near the top is what lowers the tree. If ic has height 0 and the
  // grandchildren 1 and 0, a ends at height 1 and b at 2, where a's subtree was 3 high.
  int keep = nodes_[i0].height > nodes_[i1].height ? i0 : i1;
  int give = keep == i0 ? i1 : i0;
  b.child[0] = ia;
  b.child[1] = keep;
  a.child[taller] = give;
  a.child[1 - taller] = ic;
  nodes_[give].parent = ia;
  // a is now below b, so its box and height must be finished before b's are derived from them; the
  // same order holds for SetInner.
  a.box = nodes_[ic].box.Union(nodes_[give].box);
  a.height = 1 + std::max(nodes_[ic].height, nodes_[give].height);
  b.box = a.box.Union(nodes_[keep].box);
  b.height = 1 + std::max(a.height, nodes_[keep].height);
  SetInner(ia);
  SetInner(ib);
  return ib;
}

void AabbTree::Rebuild() {
  insertsSinceRebuild_ = 0;
  if (root_ == kNull) return;
  std::vector<int> leaves;
  leaves.reserve(static_cast<std::size_t>(leaves_));
  std::vector<int> stack{root_};
  while (!stack.empty()) {
    int i = stack.back();
    stack.pop_back();
    if (nodes_[i].Leaf()) {
      leaves.push_back(i);
    } else {
      stack.push_back(nodes_[i].child[0]);
      stack.push_back(nodes_[i].child[1]);
      // The children are already on the stack. A tree of n leaves frees n - 1 inner nodes, exactly
      // as many as Build then allocates.
      Free(i);
    }
  }
  root_ = Build(leaves, 0, static_cast<int>(leaves.size()), 0);
  // Build leaves its result's parent unset; for a single leaf that result is the leaf itself, with
  // an old link.
  nodes_[root_].parent = kNull;
}

// Builds a subtree over leaves[begin, end), which must not be empty, reordering that range in
// place, and returns its root.
int AabbTree::Build(std::vector<int>& leaves, int begin, int end, int depth) {
  if (end - begin == 1) return leaves[begin];
  auto centre = [&](int leaf) { return (nodes_[leaf].box.min + nodes_[leaf].box.max) * 0.5f; };
  Aabb spread{centre(leaves[begin]), centre(leaves[begin])};
  for (int i = begin; i < end; ++i) spread = spread.Union({centre(leaves[i]), centre(leaves[i])});
  Vec3 extent = spread.max - spread.min;
  int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);

  // Two or more leaves always leave both halves filled: five from 0 split into 2 and 3. Halving an
  // int count adds at most 31 levels beyond depth 40, well below kMaxDepth, which sizes the walks'
  // stacks.
  int mid = begin + (end - begin) / 2;
  // Deep down, plain median splits bound the height whatever the boxes' spread.
  if (extent[axis] > 0 && depth < 40) {
    // Binned surface-area heuristic along the widest axis of the centres.
    constexpr int kBins = 16;
    struct Bin {
      Aabb box;
      int count = 0;
    } bins[kBins];
    auto binOf = [&](int leaf) {
      // With minimum 0 and extent 8, a centre at 2 falls in bin 4. The largest centre computes to
      // 16 and is clamped to the last bin.
      int b = static_cast<int>((centre(leaf)[axis] - spread.min[axis]) / extent[axis] * kBins);
      return std::clamp(b, 0, kBins - 1);
    };
    for (int i = begin; i < end; ++i) {
      Bin& b = bins[binOf(leaves[i])];
      // The first box replaces the bin's default one, which must not count towards the union.
      b.box = b.count == 0 ? nodes_[leaves[i]].box : b.box.Union(nodes_[leaves[i]].box);
      ++b.count;
    }
    float leftArea[kBins], rightArea[kBins];
    int leftCount[kBins], rightCount[kBins];
    Aabb acc;
    int n = 0;
    // leftArea[b] and leftCount[b] cover bins 0 to b; the backward sweep below gives the same for
    // b to the last bin.
    for (int b = 0; b < kBins; ++b) {
      if (bins[b].count > 0) acc = n == 0 ? bins[b].box : acc.Union(bins[b].box);
      n += bins[b].count;
      leftArea[b] = n > 0 ? acc.HalfArea() : 0;
      leftCount[b] = n;
    }
    n = 0;
    for (int b = kBins - 1; b >= 0; --b) {
      if (bins[b].count > 0) acc = n == 0 ? bins[b].box : acc.Union(bins[b].box);
      n += bins[b].count;
      rightArea[b] = n > 0 ? acc.HalfArea() : 0;
      rightCount[b] = n;
    }
    int bestSplit = -1;
    float bestCost = 0;
    for (int b = 0; b + 1 < kBins; ++b) {
      // A split with an empty side would not divide the range, and the recursion would not shrink.
      if (leftCount[b] == 0 || rightCount[b + 1] == 0) continue;
      // Each side's area is weighted by its leaves: areas 3 and 5 holding 2 and 1 leaves cost 6 +
      // 5 = 11.
      float cost =
          leftArea[b] * static_cast<float>(leftCount[b]) + rightArea[b + 1] * static_cast<float>(rightCount[b + 1]);
      if (bestSplit < 0 || cost < bestCost) {
        bestSplit = b;
        bestCost = cost;
      }
    }
    if (bestSplit >= 0) {
      // Using the same binOf as the counting puts exactly leftCount[bestSplit] leaves in front.
      auto split = std::partition(leaves.begin() + begin, leaves.begin() + end,
                                  [&](int leaf) { return binOf(leaf) <= bestSplit; });
      mid = static_cast<int>(split - leaves.begin());
    }
  }
  if (mid <= begin || mid >= end) {
    mid = begin + (end - begin) / 2;
    std::nth_element(leaves.begin() + begin, leaves.begin() + mid, leaves.begin() + end,
                     [&](int a, int b) { return centre(a)[axis] < centre(b)[axis]; });
  }
  int left = Build(leaves, begin, mid, depth + 1);
  int right = Build(leaves, mid, end, depth + 1);
  int node = Allocate();
  // Taken after the last allocation, so the reference stays valid; the children are complete by
  // now, as SetInner needs.
  Node& n = nodes_[node];
  n.child[0] = left;
  n.child[1] = right;
  n.box = nodes_[left].box.Union(nodes_[right].box);
  n.height = 1 + std::max(nodes_[left].height, nodes_[right].height);
  nodes_[left].parent = node;
  nodes_[right].parent = node;
  SetInner(node);
  return node;
}

bool AabbTree::Valid() const {
  if (root_ == kNull) return leaves_ == 0;
  if (nodes_[root_].parent != kNull) return false;
  int leaves = 0;
  std::vector<int> stack{root_};
  while (!stack.empty()) {
    int i = stack.back();
    stack.pop_back();
    const Node& n = nodes_[i];
    // A freed node is still linked into the tree.
    if (n.height < 0) return false;
    if (n.Leaf()) {
      if (n.height != 0 || n.child[1] != kNull) return false;
      ++leaves;
      continue;
    }
    const Node& a = nodes_[n.child[0]];
    const Node& b = nodes_[n.child[1]];
    if (a.parent != i || b.parent != i) return false;
    if (n.height != 1 + std::max(a.height, b.height)) return false;
    const Inner& in = inner_[i];
    for (int k = 0; k < 2; ++k) {
      const Aabb& c = nodes_[n.child[k]].box;
      // The mirrored entries are plain copies, so they must match exactly, whereas the enclosing
      // boxes below need only contain their children.
      if (in.next[k] != NextOf(n.child[k])) return false;
      for (int axis = 0; axis < 3; ++axis)
        if (in.extent[axis][2 * k] != c.min[axis] || in.extent[axis][2 * k + 1] != c.max[axis]) return false;
    }
    if (!n.box.Contains(a.box) || !n.box.Contains(b.box)) return false;
    stack.push_back(n.child[0]);
    stack.push_back(n.child[1]);
  }
  // Catches leaves that were lost from the tree or counted wrongly.
  return leaves == leaves_;
}

}  // namespace engine::physics
