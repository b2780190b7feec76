// The soldier's third-person body as the content gives it, set up as another peer's copy sets it
// up: its skeleton moved by the content's clips through the weapon in hand, a third-person shot
// and reload, the walk, and a death fall that lays the body down; and the weapons' own clips.
#include <cmath>

#include "engine/anim/animation.h"
#include "engine/math/mathf.h"
#include "game/combat/fps_weapon.h"
#include "game/combat/player_network.h"
#include "game/combat/player_weapons.h"
#include "game/player/fps_controller.h"
#include "game/player/soldier_animation.h"
#include "game/player/soldier_motion.h"
#include "testing/match/installed_game.h"

namespace content {
namespace {

using game::testing::InstalledGame;

using engine::Vec3;

class SoldierBody : public InstalledGame {
 protected:
  void SetUp() override {
    InstalledGame::SetUp();
    soldier = engine_->Instantiate("Soldier", {0, 0, 0}, {1, 0, 0, 0});
    ASSERT_NE(soldier, nullptr);
    weapons = soldier->GetComponentInChildren<game::PlayerWeapons>(true);
    body = soldier->GetComponentInChildren<game::SoldierAnimation>(true);
    ASSERT_NE(weapons, nullptr);
    ASSERT_NE(body, nullptr);
    clips = body->GetComponent<engine::Animation>();
    ASSERT_NE(clips, nullptr);
    // As on another peer's copy: its own movement and input steps stay off, and the test writes
    // the soldier's motion as the replication would.
    soldier->GetComponent<game::FPSController>()->SetEnabled(false);
    soldier->GetComponent<game::PlayerNetwork>()->SetEnabled(false);
    motion = soldier->GetComponent<game::SoldierMotion>();
    ASSERT_NE(motion, nullptr);
    weapons->SetEnabled(false);
    weapons->QuickSetup(false);  // wires the body
    body->Object().SetActive(true);
    body->Setup();
  }
  engine::Transform& Bone(const char* name) { return *soldier->GetTransform().FindDeep(name); }
  game::FPSWeapon* HoldEntry(int globalIndex) {
    weapons->globalWeaponIndex = globalIndex;
    weapons->SwitchWeaponRemote();
    Run(0.2);
    return weapons->currentSelectedWeapon.Get();
  }

  engine::GameObject* soldier = nullptr;
  game::PlayerWeapons* weapons = nullptr;
  game::SoldierAnimation* body = nullptr;
  game::SoldierMotion* motion = nullptr;
  engine::Animation* clips = nullptr;
};

TEST_F(SoldierBody, ThePistolInHandPosesTheArmsAndPlaysItsShotAndReloadOnTheBodyAndTheWeapon) {
  const engine::Quat rifleArm = Bone("RUpperArm").LocalRotation();
  game::FPSWeapon* pistol = HoldEntry(static_cast<int>(weapons->primaryWeapons.size()));
  ASSERT_NE(pistol, nullptr);
  ASSERT_TRUE(pistol->isThirdPerson);
  EXPECT_TRUE(clips->IsPlaying(body->pistolSet.idle));
  EXPECT_GT(engine::math::Angle(Bone("RUpperArm").LocalRotation(), rifleArm), 20);
  engine::Animation* weaponClips = pistol->GetComponent<engine::Animation>();
  ASSERT_NE(weaponClips, nullptr);
  EXPECT_EQ(weaponClips->StateCount(), 4);

  weapons->FireRemote();
  EXPECT_TRUE(clips->IsPlaying(body->pistolSet.fire));
  EXPECT_TRUE(weaponClips->IsPlaying(pistol->fpsAnimations.fire));
  Run(0.5);
  EXPECT_FALSE(clips->IsPlaying(body->pistolSet.fire));

  pistol->ReloadNetworkSync();
  const float reloadTime = pistol->wSettings()->reloadTime;
  ASSERT_TRUE(clips->IsPlaying(body->reload));
  EXPECT_NEAR(clips->State(body->reload)->speed * reloadTime, clips->State(body->reload)->Length(), 1e-4f);
  EXPECT_TRUE(weaponClips->IsPlaying(pistol->fpsAnimations.reload));
  Run(reloadTime + 0.1);
  EXPECT_FALSE(clips->IsPlaying(body->reload));
  EXPECT_FALSE(weaponClips->IsPlaying(pistol->fpsAnimations.reload));
}

TEST_F(SoldierBody, TheLegsWalkAndADeathFallLaysTheBodyDown) {
  HoldEntry(0);
  const float standing = Bone("Hips").Position().y;
  EXPECT_GT(standing, 0.8f);
  motion->isMoving = true;
  float widest = 0;
  for (int i = 0; i < 60; ++i) {
    soldier->GetTransform().SetPosition(soldier->GetTransform().Position() + Vec3(0, 0, 0.1f));
    engine_->Step(1.0 / 60);
    widest = std::max(widest, engine::math::Angle(Bone("LThigh").LocalRotation(), Bone("RThigh").LocalRotation()));
  }
  EXPECT_TRUE(clips->IsPlaying(body->standingSet.walk_front));
  EXPECT_GT(widest, 20);  // the legs swing apart

  body->PlayKillAnimation();
  Run(2);
  EXPECT_LT(Bone("Hips").Position().y, 0.4f);
  EXPECT_LT(Bone("Head").Position().y, 0.6f);
}

// The first-person weapons draw with their deploy clip, which brings them up to rest.
TEST_F(SoldierBody, EveryWeaponDeploysWithItsOwnClipAndComesToRest) {
  weapons->QuickSetup(true);
  soldier->GetTransform().Find("FirstPersonView")->Object().SetActive(true);
  for (int i = 0; i < weapons->TotalCount(); ++i) {
    game::FPSWeapon* weapon = weapons->WeaponAt(i)->firstPersonWeapon.Get();
    SCOPED_TRACE(weapon->Object().Name());
    weapons->SwitchWeapon(weapon, true);
    engine::Animation* weaponClips = weapon->GetComponent<engine::Animation>();
    ASSERT_NE(weaponClips, nullptr);
    ASSERT_TRUE(weaponClips->IsPlaying(weapon->fpsAnimations.deploy));
    Run(0.1);
    EXPECT_GT(engine::math::Angle(weapon->GetTransform().LocalRotation(), engine::Quat(1, 0, 0, 0)), 5);
    Run(weapon->wSettings()->timeToDeploy);
    EXPECT_LT(engine::math::Angle(weapon->GetTransform().LocalRotation(), engine::Quat(1, 0, 0, 0)), 0.5f);
  }
}

}  // namespace
}  // namespace content
