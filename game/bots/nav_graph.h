#pragma once
// Where a soldier can walk: a graph of floor points on a grid over the map (one node per floor
// of each cell, so a roof over a floor gives two), linked to the neighbouring cells' floors a
// soldier can step or walk up a ramp to, drop down to (one way), or climb to by a ladder. Built
// once when a map loads from what a probe says about the map's geometry, then asked for paths.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/types.h"

namespace engine {
class Random;
}

namespace game::bots {

// What the builder asks about the map's geometry.
class NavProbe {
 public:
  virtual ~NavProbe() = default;
  // Heights of the surfaces facing up in the column at (x, z), between `top` and `bottom`,
  // highest first.
  virtual std::vector<float> Floors(float x, float z, float top, float bottom) const = 0;
  // Room for a standing soldier on this floor point.
  virtual bool Standable(engine::Vec3 floor) const = 0;
  // Nothing solid on the straight line from `a` to `b`.
  virtual bool Clear(engine::Vec3 a, engine::Vec3 b) const = 0;
};

struct NavArea {
  float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
  float bottom = 0, top = 0;
  float cell = 1;  // grid spacing in map units
};

// A ladder as a soldier uses it: where it stands to start climbing and where it steps off.
struct LadderSpan {
  engine::Vec3 bottom{0, 0, 0};
  engine::Vec3 top{0, 0, 0};
};

class NavGraph {
 public:
  static constexpr float kMaxStep = 0.5f;  // highest rise between neighbouring cells
  static constexpr float kMaxDrop = 3.5f;  // deepest drop walked off (one way)
  static constexpr int kMaxCells = 160000;  // a larger area gets a coarser grid

  enum class Link : std::uint8_t { Walk, Drop, Ladder };
  struct Edge {
    int to = 0;
    float cost = 0;
    Link kind = Link::Walk;
  };
  struct Node {
    engine::Vec3 position{0, 0, 0};
    int component = 0;  // nodes of one component reach each other (links taken both ways)
    std::vector<Edge> edges;
  };

  NavGraph() = default;
  static NavGraph Build(const NavArea& area, const NavProbe& probe, std::span<const LadderSpan> ladders = {});

  const std::vector<Node>& Nodes() const { return nodes_; }
  bool Empty() const { return nodes_.empty(); }
  float CellSize() const { return cell_; }

  // The node nearest to a point (heights count three times), of `component` unless it is -1;
  // -1 when none lies within `maxDistance`.
  [[nodiscard]] int Nearest(engine::Vec3 point, float maxDistance = 4, int component = -1) const;
  // The nodes from `from` to `to`, both included, the cheapest way; empty when `to` cannot be
  // reached.
  [[nodiscard]] std::vector<int> Path(int from, int to) const;
  // The link from one node to the next, if there is one.
  [[nodiscard]] const Edge* LinkBetween(int from, int to) const;
  // A node of the same component as `near`, drawn at random; -1 when the graph is empty.
  [[nodiscard]] int RandomNodeLike(int near, engine::Random& random) const;

 private:
  std::vector<int>& Column(int i, int j) { return columns_[Index(i, j)]; }
  const std::vector<int>& Column(int i, int j) const { return columns_[Index(i, j)]; }
  std::size_t Index(int i, int j) const {
    return static_cast<std::size_t>(j) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(i);
  }
  void AddEdge(int from, int to, Link kind);
  void LabelComponents();

  std::vector<Node> nodes_;
  std::vector<std::vector<int>> columns_;  // node ids of each cell
  int width_ = 0, depth_ = 0;
  float minX_ = 0, minZ_ = 0, cell_ = 1;
};

}  // namespace game::bots
