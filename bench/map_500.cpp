/*
 * Fills an engine with a fixed layout of 500 colliders. The constructor works through the kinds of
 * piece in turn, and each goes through Place, which counts it; Box adds a box collider on top. The
 * kinds add up as 5 + 355 + 20 + 50 + 50 + 20. All random values come from one seeded generator,
 * so an added or moved draw changes the pieces after it.
 */
#include "map_500.h"

#include <random>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"

namespace bench {

using engine::Vec3;

Map500::Map500(engine::Engine& e) : engine_(e) {
  std::mt19937 rng(42);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  // Centre -0.5 and height 1 put the floor's top at y = 0.
  Box({0, -0.5f, 0}, {200, 1, 200}, Vec3(0));
  Box({100, 5, 0}, {1, 10, 200}, Vec3(0));
  Box({-100, 5, 0}, {1, 10, 200}, Vec3(0));
  Box({0, 5, 100}, {200, 10, 1}, Vec3(0));
  Box({0, 5, -100}, {200, 10, 1}, Vec3(0));
  for (int i = 0; i < 355; ++i) {
    Vec3 size(uniform(1, 12), uniform(0.5f, 8), uniform(1, 12));
    float yaw = i % 3 == 0 ? uniform(0, 90) : 0;
    // Half the height as centre rests the box on the floor: height 8 gives y = 4.
    Box({uniform(-95, 95), size.y / 2, uniform(-95, 95)}, size, {0, yaw, 0});
  }
  for (int i = 0; i < 20; ++i)
    Box({uniform(-90, 90), 0.5f, uniform(-90, 90)}, {8, 1, 4}, {0, uniform(0, 360), uniform(10, 40)});
  for (int i = 0; i < 50; ++i) {
    // Centre 3 with height 6 spans 0 to 6.
    engine::GameObject* o = Place({uniform(-95, 95), 3, uniform(-95, 95)}, Vec3(0));
    auto* c = o->AddComponent<engine::CapsuleCollider>();
    c->SetRadius(uniform(0.3f, 1));
    c->SetHeight(6);
  }
  for (int i = 0; i < 50; ++i) {
    engine::GameObject* o = Place({uniform(-95, 95), 0.5f, uniform(-95, 95)}, Vec3(0));
    o->AddComponent<engine::SphereCollider>()->SetRadius(uniform(0.5f, 2));
  }
  for (int i = 0; i < 20; ++i) Box({uniform(-95, 95), 3, uniform(-95, 95)}, {1, 6, 0.3f}, Vec3(0))->SetTrigger(true);
}

engine::GameObject* Map500::Place(Vec3 p, Vec3 euler) {
  engine::GameObject* o = engine_.CreateObject("Piece");
  o->GetTransform().SetPosition(p);
  o->GetTransform().SetEulerAngles(euler);
  ++count;
  return o;
}

engine::BoxCollider* Map500::Box(Vec3 p, Vec3 size, Vec3 euler) {
  auto* b = Place(p, euler)->AddComponent<engine::BoxCollider>();
  b->SetSize(size);
  return b;
}

}  // namespace bench
