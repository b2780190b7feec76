// The local soldier's movement and look on the map of 500 colliders: one frame of the movement
// controller (with its ground probe), the yaw and pitch looks and the weapon sway, for a soldier
// from the game's own template walking about and turning.
#include <cmath>
#include <random>

#include "bench_engine.h"
#include "content/component_types.h"
#include "content/content_loader.h"
#include "engine/core/engine.h"
#include "engine/core/frame_driver.h"
#include "game/player/fps_controller.h"
#include "game/player/fps_mouse_look.h"
#include "game/player/fps_weapon_sway.h"
#include "game/settings/game_settings.h"
#include "map_500.h"
#include "platform/host/host_platform.h"
#include "report.h"

void Figures_player(bench::Report& report) {
  engine::Engine e(bench::QuietOptions());
  bench::InstallModules(e);
  content::RegisterComponentTypes(e.Types());
  std::string error;
  const auto content = content::LoadContent(platform::BuiltInAssetRoot(), &e.Types(), &error);
  const engine::ObjectTemplate* soldierTemplate = nullptr;
  if (content)
    for (const engine::ObjectTemplate& t : content->templates)
      if (t.name == "Soldier") soldierTemplate = &t;
  if (soldierTemplate == nullptr) {
    report.Print("player_soldier_template_missing", 1, error.empty() ? "Soldier" : error);
    return;
  }
  bench::Map500 map(e);
  const engine::Vec3 start(0.5f, 0.2f, 0.5f);
  engine::GameObject* soldier = e.Instantiate(*soldierTemplate, start, engine::Quat(1, 0, 0, 0));
  engine::Transform* camera =
      soldier != nullptr ? soldier->GetTransform().Find("FirstPersonView/PlayerCamera") : nullptr;
  engine::Transform* view = soldier != nullptr ? soldier->GetTransform().Find("FirstPersonView") : nullptr;
  auto* controller = soldier != nullptr ? soldier->GetComponent<game::FPSController>() : nullptr;
  auto* yaw = soldier != nullptr ? soldier->GetComponent<game::FPSMouseLook>() : nullptr;
  auto* pitch = camera != nullptr ? camera->Object().GetComponent<game::FPSMouseLook>() : nullptr;
  auto* sway = view != nullptr ? view->Object().GetComponent<game::FPSWeaponSway>() : nullptr;
  if (controller == nullptr || yaw == nullptr || pitch == nullptr || sway == nullptr) {
    report.Print("player_soldier_rig_incomplete", 1, "");
    return;
  }
  engine::FrameDriver(e, 1.0 / 60).Tick();  // starts the soldier; its frame time stays 1/60 s

  // The stick swings between straight and diagonal, the view turns and nods.
  game::PlayerInput& input = game::Settings(e).input;
  std::mt19937 rng(11);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  int frames = 0;
  const double frame = bench::Report::MedianSeconds(101, 100, [&] {
    if (++frames % 30 == 0) {
      input.SetMoveDirection({uniform(-1, 1), uniform(0.3f, 1)});
      input.SetLookDirection({uniform(-4, 4), uniform(-1, 1)});
    }
    const engine::Vec3 p = soldier->GetTransform().Position();
    if (std::fabs(p.x) > 95 || std::fabs(p.z) > 95 || p.y < -1 || p.y > 20) soldier->GetTransform().SetPosition(start);
    controller->FixedUpdate();
    controller->Update();
    yaw->Update();
    pitch->Update();
    sway->LateUpdate();
  });
  report.Print("soldier_move_look_500_colliders", frame * 1e6, "us");
}
