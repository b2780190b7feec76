/*
 * Samples the floors on a grid, links them into a graph and answers queries on it. Build adds the
 * nodes column by column, then the links between neighbouring columns, then the ladders, whose
 * ends it finds with Nearest, and labels the components last because they depend on every link. A
 * node's id is its index in nodes_, shared by columns_, the edges and the callers, with -1 for
 * none. Path is an A* search that uses the labels to turn down hopeless requests early.
 */
#include "game/bots/nav_graph.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <limits>
#include <queue>

#include "engine/core/random.h"

namespace game::bots {
namespace {

constexpr float kKnee = 0.4f;  // the lines checked between neighbours: at knee height...
constexpr float kChest = 1.3f;  // ...and at chest height
constexpr float kLadderCostFactor = 2;

float Distance(engine::Vec3 a, engine::Vec3 b) { return glm::length(b - a); }

}  // namespace

NavGraph NavGraph::Build(const NavArea& area, const NavProbe& probe, std::span<const LadderSpan> ladders) {
  NavGraph g;
  const float spanX = std::max(area.maxX - area.minX, 0.0f), spanZ = std::max(area.maxZ - area.minZ, 0.0f);
  // A spacing of zero or less falls back to 1, then grows by half until the grid fits kMaxCells.
  // An area of 800 by 800 goes from 1 through 1.5 to 2.25, which needs about 127000 cells.
  float cell = area.cell > 0 ? area.cell : 1;
  while ((spanX / cell + 1) * (spanZ / cell + 1) > kMaxCells) cell *= 1.5f;
  g.cell_ = cell;
  g.minX_ = area.minX;
  g.minZ_ = area.minZ;
  g.width_ = static_cast<int>(spanX / cell) + 1;
  g.depth_ = static_cast<int>(spanZ / cell) + 1;
  g.columns_.resize(static_cast<std::size_t>(g.width_) * static_cast<std::size_t>(g.depth_));
  for (int j = 0; j < g.depth_; ++j)
    for (int i = 0; i < g.width_; ++i) {
      const float x = area.minX + (static_cast<float>(i) + 0.5f) * cell;
      const float z = area.minZ + (static_cast<float>(j) + 0.5f) * cell;
      for (const float y : probe.Floors(x, z, area.top, area.bottom)) {
        const engine::Vec3 p{x, y, z};
        if (!probe.Standable(p)) continue;
        // The id is taken before the node is added, so it equals the index the node gets on the
        // next line.
        g.Column(i, j).push_back(static_cast<int>(g.nodes_.size()));
        g.nodes_.push_back({p, 0, {}});
      }
    }

  const engine::Vec3 knee{0, kKnee, 0}, chest{0, kChest, 0};
  // Each pair of neighbouring cells once: right, and the three cells of the next row.
  constexpr int kNeighbours[4][2] = {{1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  for (int j = 0; j < g.depth_; ++j)
    for (int i = 0; i < g.width_; ++i)
      for (const auto& d : kNeighbours) {
        // No offset goes to a lower row, so nj needs no check against zero.
        const int ni = i + d[0], nj = j + d[1];
        if (ni < 0 || ni >= g.width_ || nj >= g.depth_) continue;
        for (const int a : g.Column(i, j))
          for (const int b : g.Column(ni, nj)) {
            const engine::Vec3 pa = g.nodes_[static_cast<std::size_t>(a)].position;
            const engine::Vec3 pb = g.nodes_[static_cast<std::size_t>(b)].position;
            const float rise = pb.y - pa.y;
            // The limit is on the rise per cell, not the slope: at a spacing of 1, cells side by
            // side link on ramps up to about 27 degrees.
            if (std::abs(rise) <= kMaxStep) {
              // The knee line finds low walls and the chest line finds obstacles that leave the
              // legs free; both must be open.
              if (probe.Clear(pa + knee, pb + knee) && probe.Clear(pa + chest, pb + chest)) {
                g.AddEdge(a, b, Link::Walk);
                g.AddEdge(b, a, Link::Walk);
              }
              continue;
            }
            // Walking off an edge: the way along the upper floor's height must be open.
            const bool aHigher = rise < 0;
            // With a at height 3 and b at 0, the drop of 3 is within kMaxDrop and only the edge
            // from a to b is added.
            const engine::Vec3 high = aHigher ? pa : pb, low = aHigher ? pb : pa;
            if (high.y - low.y > kMaxDrop) continue;
            // The point straight above the landing at the upper floor's height. The lines run
            // level to it, so a railing or wall at the edge rules the drop out.
            const engine::Vec3 over{low.x, high.y, low.z};
            if (probe.Clear(high + knee, over + knee) && probe.Clear(high + chest, over + chest))
              g.AddEdge(aHigher ? a : b, aHigher ? b : a, Link::Drop);
          }
      }

  for (const LadderSpan& ladder : ladders) {
    // Each end snaps to a node within 2.5 on the flat. A ladder with no node near one end, or with
    // both ends on the same node, adds no link.
    const int bottom = g.Nearest(ladder.bottom, 2.5f);
    const int top = g.Nearest(ladder.top, 2.5f);
    if (bottom < 0 || top < 0 || bottom == top) continue;
    g.AddEdge(bottom, top, Link::Ladder);
    g.AddEdge(top, bottom, Link::Ladder);
  }
  g.LabelComponents();
  return g;
}

// Costs are straight lengths, doubled on ladders, so a climb of 4 costs 8. No edge may cost less
// than its length, or the estimate in Path could be too high and the result no longer the
// cheapest.
void NavGraph::AddEdge(int from, int to, Link kind) {
  const float length =
      Distance(nodes_[static_cast<std::size_t>(from)].position, nodes_[static_cast<std::size_t>(to)].position);
  nodes_[static_cast<std::size_t>(from)].edges.push_back(
      {to, kind == Link::Ladder ? length * kLadderCostFactor : length, kind});
}

// Flood fill over the links taken both ways, so a one-way drop also joins its two ends. Different
// labels prove there is no path; equal labels do not prove there is one. The explicit stack keeps
// the depth of a large map off the call stack.
void NavGraph::LabelComponents() {
  std::vector<std::vector<int>> undirected(nodes_.size());
  for (std::size_t n = 0; n < nodes_.size(); ++n)
    for (const Edge& e : nodes_[n].edges) {
      undirected[n].push_back(e.to);
      undirected[static_cast<std::size_t>(e.to)].push_back(static_cast<int>(n));
    }
  std::vector<int> label(nodes_.size(), -1);
  int next = 0;
  for (std::size_t start = 0; start < nodes_.size(); ++start) {
    if (label[start] >= 0) continue;
    std::vector<int> stack{static_cast<int>(start)};
    // Nodes are labelled when pushed rather than when popped, so none is stacked twice.
    label[start] = next;
    while (!stack.empty()) {
      const int n = stack.back();
      stack.pop_back();
      for (const int m : undirected[static_cast<std::size_t>(n)])
        if (label[static_cast<std::size_t>(m)] < 0) {
          label[static_cast<std::size_t>(m)] = next;
          stack.push_back(m);
        }
    }
    ++next;
  }
  for (std::size_t n = 0; n < nodes_.size(); ++n) nodes_[n].component = label[n];
}

int NavGraph::Nearest(engine::Vec3 point, float maxDistance, int component) const {
  // Written as a negation so that a NaN distance is refused too. Coordinates that are not finite
  // could not be converted to cell numbers below.
  if (!(maxDistance > 0) || !std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) return -1;
  // At a spacing of 1, a distance of 2.5 searches 4 cells each way.
  const int reach = static_cast<int>(std::ceil(maxDistance / cell_)) + 1;
  const int ci = static_cast<int>(std::floor((point.x - minX_) / cell_));
  const int cj = static_cast<int>(std::floor((point.z - minZ_) / cell_));
  int best = -1;
  float bestScore = std::numeric_limits<float>::infinity();
  for (int j = std::max(cj - reach, 0); j <= std::min(cj + reach, depth_ - 1); ++j)
    for (int i = std::max(ci - reach, 0); i <= std::min(ci + reach, width_ - 1); ++i)
      for (const int n : Column(i, j)) {
        const engine::Vec3 p = nodes_[static_cast<std::size_t>(n)].position;
        // Tripling the height favours the point's own storey: a node 2 away on the level scores 4,
        // one straight overhead by 1 scores 9, so the level one wins.
        const float dx = p.x - point.x, dy = 3 * (p.y - point.y), dz = p.z - point.z;
        const float score = dx * dx + dy * dy + dz * dz;
        if (component >= 0 && nodes_[static_cast<std::size_t>(n)].component != component) continue;
        // Only the flat distance is held to maxDistance; height just worsens the score. On equal
        // scores the first node scanned stays.
        if (score < bestScore && dx * dx + dz * dz <= maxDistance * maxDistance) {
          bestScore = score;
          best = n;
        }
      }
  return best;
}

// The straight distance to the goal never exceeds the remaining cost, so the cost of `to` is
// settled, up to rounding, once it is popped. A path from a node to itself is that one node.
std::vector<int> NavGraph::Path(int from, int to) const {
  const int count = static_cast<int>(nodes_.size());
  if (from < 0 || to < 0 || from >= count || to >= count) return {};
  // Another component cannot be reached (links taken both ways join components), so no search.
  if (nodes_[static_cast<std::size_t>(from)].component != nodes_[static_cast<std::size_t>(to)].component) return {};
  const engine::Vec3 goal = nodes_[static_cast<std::size_t>(to)].position;
  std::vector<float> cost(nodes_.size(), std::numeric_limits<float>::infinity());
  std::vector<int> came(nodes_.size(), -1);
  using Entry = std::pair<float, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  cost[static_cast<std::size_t>(from)] = 0;
  open.emplace(Distance(nodes_[static_cast<std::size_t>(from)].position, goal), from);
  while (!open.empty()) {
    const auto [estimate, n] = open.top();
    open.pop();
    if (n == to) break;
    const float here = cost[static_cast<std::size_t>(n)];
    // A cheaper way to a node pushes a second entry instead of changing the first. Taking the goal
    // distance off the estimate gives back the cost at the push: after pushes at 5 and then 4, the
    // entry for 5 comes out later and is skipped. The tolerance absorbs rounding.
    if (estimate - Distance(nodes_[static_cast<std::size_t>(n)].position, goal) > here + 1e-3f) continue;  // stale
    for (const Edge& e : nodes_[static_cast<std::size_t>(n)].edges) {
      const float c = here + e.cost;
      if (c < cost[static_cast<std::size_t>(e.to)]) {
        cost[static_cast<std::size_t>(e.to)] = c;
        came[static_cast<std::size_t>(e.to)] = n;
        open.emplace(c + Distance(nodes_[static_cast<std::size_t>(e.to)].position, goal), e.to);
      }
    }
  }
  // Happens within one component when the only way would be up a drop.
  if (from != to && came[static_cast<std::size_t>(to)] < 0) return {};
  std::vector<int> path{to};
  while (path.back() != from) path.push_back(came[static_cast<std::size_t>(path.back())]);
  std::reverse(path.begin(), path.end());
  return path;
}

// When two nodes share several links, the first one added wins, so a walk or drop comes before a
// ladder.
const NavGraph::Edge* NavGraph::LinkBetween(int from, int to) const {
  if (from < 0 || from >= static_cast<int>(nodes_.size())) return nullptr;
  for (const Edge& e : nodes_[static_cast<std::size_t>(from)].edges)
    if (e.to == to) return &e;
  return nullptr;
}

// Draws from the whole graph until a node of the right component turns up, and gives `near` itself
// after 64 misses. With even draws, a component holding a tenth of the nodes is missed about once
// in a thousand calls. An invalid `near` allows any component.
int NavGraph::RandomNodeLike(int near, engine::Random& random) const {
  if (nodes_.empty()) return -1;
  const int count = static_cast<int>(nodes_.size());
  if (near < 0 || near >= count) return random.Range(0, count);
  const int component = nodes_[static_cast<std::size_t>(near)].component;
  for (int tries = 0; tries < 64; ++tries) {
    const int n = random.Range(0, count);
    if (nodes_[static_cast<std::size_t>(n)].component == component) return n;
  }
  return near;
}

}  // namespace game::bots
