// Shots on the map of 500 colliders: one frame in which 16 soldiers from the game's own template
// each fire one shot of their rifle (sound, flash, kick, spread, a ray and an impact effect
// attached to what it hit).
#include <random>
#include <vector>

#include "bench_engine.h"
#include "content/component_types.h"
#include "content/content_loader.h"
#include "content/install.h"
#include "engine/core/engine.h"
#include "engine/math/mathf.h"
#include "game/combat/fps_weapon.h"
#include "game/combat/player_weapons.h"
#include "map_500.h"
#include "platform/host/host_platform.h"
#include "report.h"

void Figures_combat(bench::Report& report) {
  engine::ComponentTypes types;
  content::RegisterComponentTypes(types);
  std::string error;
  const auto content = content::LoadContent(platform::BuiltInAssetRoot(), &types, &error);
  if (!content) {
    report.Print("combat_content_missing", 1, error);
    return;
  }
  engine::Engine e(bench::QuietOptions());
  bench::InstallModules(e);
  content::Install(e, content);
  bench::Map500 map(e);

  constexpr int kSoldiers = 16;
  std::mt19937 rng(5);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  std::vector<game::PlayerWeapons*> inventories;
  for (int i = 0; i < kSoldiers; ++i) {
    const engine::Vec3 at(uniform(-80, 80), 0.2f, uniform(-80, 80));
    engine::GameObject* soldier = e.Instantiate("Soldier", at, engine::math::Euler(0, uniform(0, 360), 0));
    auto* weapons = soldier != nullptr ? soldier->GetComponentInChildren<game::PlayerWeapons>(true) : nullptr;
    if (weapons == nullptr) {
      report.Print("combat_soldier_inventory_missing", 1, "");
      return;
    }
    weapons->QuickSetup(true);
    weapons->SetEnabled(false);  // the shots below stand for its input step
    inventories.push_back(weapons);
  }
  e.Advance(1, 1.0 / 60);  // the soldiers start: their first-person rigs come on
  for (game::PlayerWeapons* weapons : inventories) weapons->GetWeaponToSelect(game::kPrimarySection);
  e.Advance(90, 1.0 / 60);  // past the rifles' deploy time

  std::vector<game::FPSWeapon*> rifles;
  for (game::PlayerWeapons* weapons : inventories) {
    game::FPSWeapon* rifle = weapons->currentSelectedWeapon.Get();
    if (rifle == nullptr || !rifle->doneTaking || rifle->wSettings()->fireType != game::FireType::MachineGun) {
      report.Print("combat_rifle_not_ready", 1, "");
      return;
    }
    rifles.push_back(rifle);
  }
  const double frame = bench::Report::MedianSeconds(101, 1, [&] {
    for (game::FPSWeapon* rifle : rifles) {
      rifle->nextFireTime = 0;  // rested: the shot is due now
      rifle->SetAmmunition(30, 120);
      rifle->Fire();
    }
  });
  for (game::FPSWeapon* rifle : rifles)
    if (rifle->BulletsLeft() != 29) {
      report.Print("combat_rifle_did_not_fire", 1, "");
      return;
    }
  report.Print("fire_16_soldiers_500_colliders", frame * 1e6, "us");
}
