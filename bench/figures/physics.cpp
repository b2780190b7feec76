// Physics figures on the map of 500 colliders: the cost of one ray cast and of one character
// controller move, as the game's shots and movement see them.
#include "engine/physics/physics.h"

#include <cmath>
#include <random>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/frame_driver.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "map_500.h"
#include "report.h"

using engine::Vec3;

void Figures_physics(bench::Report& report) {
  engine::EngineOptions options;
  options.echoLog = false;
  engine::Engine e(options);
  engine::Physics& physics = e.Emplace<engine::Physics>();
  bench::Map500 map(e);
  if (map.count != 500) report.Print("physics_map_colliders_wrong", map.count, "colliders");

  // Shots: from eye height at random places, nearly level, over a bullet range of 100.
  std::mt19937 rng(7);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  struct Shot {
    Vec3 from, dir;
  };
  std::vector<Shot> shots;
  for (int i = 0; i < 4096; ++i) {
    float yaw = uniform(0, 6.2831853f), pitch = uniform(-0.2f, 0.1f);
    shots.push_back({{uniform(-90, 90), 1.6f, uniform(-90, 90)},
                     {std::cos(yaw) * std::cos(pitch), std::sin(pitch), std::sin(yaw) * std::cos(pitch)}});
  }
  std::size_t next = 0;
  int hits = 0;
  engine::RaycastHit hit;
  double ray = bench::Report::MedianSeconds(101, 256, [&] {
    const Shot& s = shots[next++ & 4095];
    hits += physics.Raycast(s.from, s.dir, hit, 100) ? 1 : 0;
  });
  report.Print("raycast_500_colliders", ray * 1e6, "us");
  report.Print("raycast_500_colliders_hit_share", static_cast<double>(hits) / static_cast<double>(next), "ratio");

  // A soldier walking about: 0.15 units a move plus the downward push of a walking character,
  // turning every 40 moves.
  engine::GameObject* soldier = e.CreateObject("Soldier");
  soldier->GetTransform().SetPosition({0.5f, 1, 0.5f});
  auto* controller = soldier->AddComponent<engine::CharacterController>();
  controller->SetCenter({0, 1, 0});
  engine::FrameDriver(e, 1.0 / 60).Tick();  // starts the controller
  int moves = 0;
  Vec3 heading(1, 0, 0);
  double move = bench::Report::MedianSeconds(101, 100, [&] {
    if (++moves % 40 == 0) {
      float yaw = uniform(0, 6.2831853f);
      heading = {std::cos(yaw), 0, std::sin(yaw)};
    }
    Vec3 p = soldier->GetTransform().Position();
    if (std::fabs(p.x) > 95 || std::fabs(p.z) > 95 || p.y < -1) soldier->GetTransform().SetPosition({0.5f, 1, 0.5f});
    controller->Move(heading * 0.15f + Vec3(0, -0.12f, 0));
  });
  report.Print("controller_move_500_colliders", move * 1e6, "us");

  // A fixed step with 20 resting or falling bodies on the map (pose sync and triggers included).
  for (int i = 0; i < 20; ++i) {
    engine::GameObject* o = e.CreateObject("Shell");
    o->GetTransform().SetPosition({uniform(-80, 80), uniform(2, 6), uniform(-80, 80)});
    o->AddComponent<engine::BoxCollider>()->SetSize({0.3f, 0.1f, 0.8f});
    o->AddComponent<engine::Rigidbody>();
  }
  double step = bench::Report::MedianSeconds(51, 20, [&] { physics.OnFixedStep(); });
  report.Print("fixed_step_20_bodies_500_colliders", step * 1e6, "us");
}
