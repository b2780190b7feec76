// The animation share of 16 remote soldiers: one frame of the third-person bodies of the game's
// own template, set up as another peer's copies are, walking in circles with the spine bent
// towards a nodding aim, firing now and then and reloading: the body's choice of clips, the
// clip player's blending and posing of each skeleton, the aim bending and the flinches.
#include <cmath>
#include <vector>

#include "bench_engine.h"
#include "content/component_types.h"
#include "content/content_loader.h"
#include "content/install.h"
#include "engine/anim/animation_system.h"
#include "engine/core/engine.h"
#include "engine/math/mathf.h"
#include "game/combat/player_network.h"
#include "game/combat/player_weapons.h"
#include "game/player/fps_controller.h"
#include "game/player/soldier_animation.h"
#include "game/player/soldier_motion.h"
#include "platform/host/host_platform.h"
#include "report.h"

void Figures_soldier_body(bench::Report& report) {
  engine::Engine e(bench::QuietOptions());
  bench::InstallModules(e);
  content::RegisterComponentTypes(e.Types());
  std::string error;
  auto content = content::LoadContent(platform::BuiltInAssetRoot(), &e.Types(), &error);
  if (content == nullptr) {
    report.Print("soldier_body_content_missing", 1, error);
    return;
  }
  content::Install(e, content);

  struct Body {
    engine::GameObject* soldier;
    engine::GameObject* camera;
    game::PlayerWeapons* weapons;
    game::SoldierAnimation* animation;
    game::SoldierMotion* motion;
  };
  std::vector<Body> bodies;
  for (int i = 0; i < 16; ++i) {
    const int column = i % 4, row = i / 4;  // a 4 x 4 square, 3 units apart
    engine::GameObject* soldier =
        e.Instantiate("Soldier", {static_cast<float>(column) * 3, 0, static_cast<float>(row) * 3}, {1, 0, 0, 0});
    auto* weapons = soldier != nullptr ? soldier->GetComponentInChildren<game::PlayerWeapons>(true) : nullptr;
    auto* animation = soldier != nullptr ? soldier->GetComponentInChildren<game::SoldierAnimation>(true) : nullptr;
    engine::Transform* camera =
        soldier != nullptr ? soldier->GetTransform().Find("FirstPersonView/PlayerCamera") : nullptr;
    auto* motion = soldier != nullptr ? soldier->GetComponent<game::SoldierMotion>() : nullptr;
    if (weapons == nullptr || animation == nullptr || camera == nullptr || motion == nullptr) {
      report.Print("soldier_body_rig_incomplete", 1, "");
      return;
    }
    // The bench writes the motion the replication would write.
    soldier->GetComponent<game::FPSController>()->SetEnabled(false);
    soldier->GetComponent<game::PlayerNetwork>()->SetEnabled(false);
    weapons->SetEnabled(false);
    weapons->QuickSetup(false);  // wires the body
    animation->Object().SetActive(true);
    animation->Setup();
    weapons->globalWeaponIndex = i % weapons->TotalCount();
    weapons->SwitchWeaponRemote();
    bodies.push_back({soldier, &camera->Object(), weapons, animation, motion});
  }
  const double dt = 1.0 / 60;
  engine::AnimationSystem& clips = e.Get<engine::AnimationSystem>();
  long frame = 0;
  // What the replication and the weapons ask of the bodies in one frame.
  auto drive = [&] {
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      Body& b = bodies[i];
      const long f = frame + static_cast<long>(i) * 13;
      // Around a circle, now and then standing or crouched; the aim nods up and down.
      const float heading = static_cast<float>(f) * 0.01f;
      b.motion->isMoving = f % 300 < 240;
      b.motion->movementState = f % 600 < 300 ? game::FPSController::kWalking : game::FPSController::kCrouching;
      engine::Transform& t = b.soldier->GetTransform();
      if (b.motion->isMoving)
        t.SetPosition(t.Position() + engine::Vec3(std::cos(heading), 0, std::sin(heading)) * 0.1f);
      t.SetRotation(engine::math::Euler(0, heading * engine::math::kRad2Deg * 0.5f, 0));
      b.camera->GetTransform().SetLocalRotation(
          engine::math::Euler(20 * std::sin(static_cast<float>(f) * 0.05f), 0, 0));
      if (f % 11 == 0) b.weapons->FireRemote();
      if (f % 240 == 0) b.animation->PlayReloadAnimation(2);
      if (f % 97 == 0) b.animation->DoHitMovement();
    }
    ++frame;
  };
  // Whole frames first: past the calibration, into the mix of walks, shots and flinches.
  for (int i = 0; i < 240; ++i) {
    drive();
    e.Step(dt);
  }
  // Then only the animation's share of a frame: each body's choice of clips, bending and
  // flinch, and the clip player posing every skeleton (and the weapons' own clips).
  const double seconds = bench::Report::MedianSeconds(31, 30, [&] {
    drive();
    for (Body& b : bodies) {
      b.animation->LateUpdate();
      if (frame % 9 == 0) b.animation->CalculatePlayerSpeed();
    }
    clips.Update(static_cast<float>(dt));
  });
  report.Print("remote_soldiers_16_animation", seconds * 1e6, "us");
  report.Print("remote_soldiers_16_animated_objects", static_cast<double>(clips.ActiveCount()), "animations");
}
