#pragma once
// The benchmarks' map: 200 x 200 units with a floor, outer walls, buildings and crates (some
// turned), ramps, pillars, round rocks and ladder triggers, 500 colliders in all, the same on
// every run.
#include "engine/math/types.h"

namespace engine {
class BoxCollider;
class Engine;
class GameObject;
}  // namespace engine

namespace bench {

class Map500 {
 public:
  explicit Map500(engine::Engine& e);
  int count = 0;  // colliders placed

 private:
  engine::GameObject* Place(engine::Vec3 p, engine::Vec3 euler);
  engine::BoxCollider* Box(engine::Vec3 p, engine::Vec3 size, engine::Vec3 euler);
  engine::Engine& engine_;
};

}  // namespace bench
