// Firing: rate keeping and one shot per press, pellets, spread, tracing with impacts and hit
// boxes, the knife's reach, and third-person shots.
#include <cmath>

#include "engine/core/log.h"
#include "game/combat/fps_weapon.h"
#include "game/combat/hit_box.h"
#include "game/combat/player_weapons.h"
#include "game/settings/game_settings.h"
#include "tests/game/combat/weapons_fixture.h"

namespace game {
namespace {

using engine::Vec3;

class FiringTest : public WeaponsTest {
 protected:
  // A wall 10 units in front of the view, wide enough for every spread.
  engine::GameObject* Wall(const std::string& tag = "Untagged", float distance = 10) {
    return Box({0, 1.6f, distance + 0.5f}, {60, 60, 1}, tag);
  }
  // Holds the fire control for one frame of `frame` seconds.
  void Pull(double frame) {
    Settings().input.SetFiring(true);
    Frames(1, frame);
  }
};

TEST_F(FiringTest, ShotsPerRequestFollowTheRateAndNeverTakeTheClipBelowZero) {
  struct Case {
    const char* what;
    WeaponSpec spec;
    int shots;  // bullets used in one long frame after a rest
    int impacts;
    bool reloads;
  };
  const Case cases[] = {
      {"rifle faster than the frame, 3 in the clip",
       {.fireType = FireType::MachineGun, .clip = 3, .reserve = 10, .fireRate = 0.01f},
       3,
       3,
       true},
      {"rifle at 0.05 in a 0.1 frame", {.fireType = FireType::MachineGun, .fireRate = 0.05f}, 2, 2, false},
      {"pistol faster than the frame", {.fireType = FireType::Pistol, .fireRate = 0.01f}, 1, 1, false},
      {"shotgun faster than the frame", {.fireType = FireType::Shotgun, .fireRate = 0.01f}, 1, 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WeaponRig fresh;
    auto* weapon = fresh.AddWeapon(kPrimarySection, c.spec);
    engine::GameObject* wall = fresh.Box({0, 1.6f, 10.5f}, {60, 60, 1});
    fresh.Wire();
    fresh.Run(0.5);
    ASSERT_TRUE(weapon->doneTaking);
    fresh.Settings().input.SetFiring(true);
    fresh.Frames(1, 0.1);
    EXPECT_EQ(c.spec.clip - weapon->BulletsLeft(), c.shots);
    EXPECT_GE(weapon->wSettings()->bulletsPerClip, 0);
    EXPECT_EQ(fresh.ImpactsOn(*wall, "Concrete"), c.impacts);
    EXPECT_EQ(weapon->isReloading, c.reloads);
    EXPECT_EQ(fresh.weapons->links.calls.singleShots, c.spec.fireType == FireType::MachineGun ? 0 : 1);
    if (c.reloads) {
      EXPECT_EQ(weapon->BulletsLeft(), 0);
    }
  }
}

TEST_F(FiringTest, AHeldRifleFiresAtItsRateUntilReleaseAndItsFirstShotAfterARestAtOnce) {
  auto* rifle = AddWeapon(kPrimarySection, {.fireRate = 0.1f});
  Wire();
  Run(0.5);
  Pull(kFrame);
  EXPECT_EQ(rifle->BulletsLeft(), 29);  // the very frame the request comes
  EXPECT_TRUE(weapons->isFiring);
  Run(1.0 - kFrame);  // still held
  EXPECT_NEAR(30 - rifle->BulletsLeft(), 10, 1);
  Settings().input.SetFiring(false);
  Frames(1);
  const int left = rifle->BulletsLeft();
  EXPECT_FALSE(weapons->isFiring);
  Run(0.5);
  EXPECT_EQ(rifle->BulletsLeft(), left);
  Pull(kFrame);
  EXPECT_EQ(rifle->BulletsLeft(), left - 1);
}

TEST_F(FiringTest, AHeldPistolFiresOncePerPressEvenInLongFrames) {
  auto* pistol = AddWeapon(kPrimarySection, {.fireType = FireType::Pistol, .fireRate = 0.01f});
  Wire();
  Run(0.5);
  Settings().input.SetFiring(true);
  Frames(10, 0.1);
  EXPECT_EQ(pistol->BulletsLeft(), 29);
  EXPECT_FALSE(Settings().input.mobileFiring());
}

TEST_F(FiringTest, SpreadGrowsPerShotIsZeroWhileAimedAndRecovers) {
  auto* rifle = AddWeapon(kPrimarySection, {.fireRate = 0.1f, .aimType = AimType::CameraAndIronsights, .aimFOV = 40});
  engine::GameObject* wall = Wall();
  Wire();
  Run(0.5);
  Settings().input.RequestAim();
  Frames(1);
  ASSERT_FLOAT_EQ(Settings().currentFOV, 40);
  Settings().input.SetFiring(true);
  Frames(20);  // 0.33 s: 4 shots
  Settings().input.SetFiring(false);
  const int shots = 30 - rifle->BulletsLeft();
  ASSERT_GE(shots, 3);
  const Vec3 axis = camera->GetTransform().Position();
  for (int i = 0; i < wall->GetTransform().ChildCount(); ++i) {
    const Vec3 p = wall->GetTransform().Child(i)->Position();
    EXPECT_NEAR(p.x, axis.x, 1e-3f);
    EXPECT_NEAR(p.y, axis.y, 1e-3f);
  }
  EXPECT_GT(rifle->bulletSpread, 0);  // it grows while aimed and applies once aiming ends
  EXPECT_LT(rifle->bulletSpread, shots * 0.1f * 3.5f);  // and recovers between the shots
  Run(1);
  EXPECT_LT(rifle->bulletSpread, 0.5f * 1.4f);  // about dt / 1 of it goes each frame
  Run(8);
  EXPECT_EQ(rifle->bulletSpread, 0);
  EXPECT_FALSE(rifle->IsRoutineRunning("ReduceSpreadOverTime"));
}

TEST_F(FiringTest, ASpreadCooldownOfZeroOrLessNeverTurnsAShotIntoNotANumber) {
  for (float cooldown : {0.0f, -1.0f}) {
    WeaponRig fresh;
    auto* rifle = fresh.AddWeapon(kPrimarySection, {.fireRate = 0.1f});
    rifle->timeToSpreadCooldown = cooldown;
    engine::GameObject* wall = fresh.Box({0, 1.6f, 10.5f}, {60, 60, 1});
    fresh.Wire();
    fresh.Run(0.5);
    fresh.Settings().input.SetFiring(true);
    fresh.Frames(1);
    fresh.Frames(1, 0);  // a frame without time
    EXPECT_TRUE(std::isfinite(rifle->bulletSpread)) << cooldown;
    fresh.Run(0.3);
    fresh.Settings().input.SetFiring(false);
    EXPECT_GE(fresh.ImpactsOn(*wall, "Concrete"), 2) << cooldown;  // later shots still reached the wall
    fresh.Run(0.5);
    EXPECT_EQ(rifle->bulletSpread, 0) << cooldown;
  }
}

TEST_F(FiringTest, ImpactsFollowTheTagAndHangOnTheObjectHit) {
  AddWeapon(kPrimarySection, {.fireType = FireType::Pistol});
  Wire();
  Run(0.5);
  for (const auto& [tag, effect] : {std::pair{"Metal", "Metal"}, {"Wood", "Wood"}, {"Untagged", "Concrete"}}) {
    engine::GameObject* wall = Wall(tag);
    Pull(kFrame);
    Run(0.1);  // past the rate
    ASSERT_EQ(ImpactsOn(*wall, effect), 1) << tag;
    const Vec3 where = wall->GetTransform().Child(0)->Position();
    EXPECT_NEAR(where.z, 10, 1e-3f);  // on the face
    wall->GetTransform().SetPosition(wall->GetTransform().Position() + Vec3(0, 5, 0));
    EXPECT_NEAR(wall->GetTransform().Child(0)->Position().y, where.y + 5, 1e-3f);  // it moves with it
    engine.DestroyImmediate(wall);
  }
}

TEST_F(FiringTest, AHitOnABodyReachesItsHitBoxWithTheWeaponIndexAndBodyPart) {
  AddWeapon(kPrimarySection, {.name = "Rifle"});
  AddWeapon(kSecondarySection, {.name = "Pistol", .fireType = FireType::Pistol});
  engine::GameObject* head = Box({0, 1.6f, 5}, {0.4f, 0.4f, 0.4f}, "Body", true);
  head->AddComponent<HitBox>()->bodyPart = HitBox::Head;
  Wire();
  Settings().input.RequestWeaponSwitch();
  Run(0.5);
  Pull(kFrame);
  const HitBox& box = *head->GetComponent<HitBox>();
  ASSERT_EQ(box.HitCount(), 1);
  // Met on the face towards the shooter: the box's own back, in its local coordinates.
  EXPECT_EQ(box.LastRecord(), (DamageRecord{1, HitBox::Head, 2}));
  EXPECT_NEAR(box.cameraRelative.z, -0.2f, 1e-3f);
  EXPECT_EQ(engine.FindObject("Blood") != nullptr, true);  // blood, not attached to the box
  EXPECT_EQ(ImpactsOn(*head, "Blood"), 0);
}

TEST_F(FiringTest, AKnifeReachesThreeUnitsAndUsesNoAmmunitionEvenWithAnEmptyClip) {
  auto* knife = AddWeapon(kPrimarySection, {.name = "Knife", .fireType = FireType::Knife, .clip = 0, .reserve = 0});
  engine::GameObject* near = Box({0, 1.6f, 3.0f}, {2, 2, 1});  // face at 2.5
  engine::GameObject* far = Box({0, 3.9f, 4.0f}, {2, 2, 1});  // face at 3.5, above the first
  Wire();
  Run(0.5);
  Pull(kFrame);
  EXPECT_EQ(ImpactsOn(*near, "Concrete"), 1);
  EXPECT_FALSE(knife->isReloading);
  EXPECT_EQ(knife->BulletsLeft(), 0);
  camera->GetTransform().SetLocalPosition({0, 3.9f, 0});
  Frames(2);
  Pull(kFrame);
  EXPECT_EQ(ImpactsOn(*far, "Concrete"), 0);
  EXPECT_EQ(weapons->links.calls.singleShots, 2);  // both strikes happened
}

TEST_F(FiringTest, AThirdPersonShotShowsButNeverDamagesAndPassesItsOwnShootersHitBoxes) {
  AddWeapon(kPrimarySection, {.fireType = FireType::Pistol});
  // The shooter's own hit box (its arm) sits just in front of the weapon in its hand.
  engine::GameObject* own = Box({0.3f, 1.3f, 1.0f}, {0.4f, 0.4f, 0.4f}, "Body", true);
  own->GetTransform().SetParent(&soldier->GetTransform(), true);
  own->AddComponent<HitBox>();
  engine::GameObject* other = Box({0, 1.6f, 6}, {1, 1, 1}, "Body", true);
  other->AddComponent<HitBox>();
  engine::GameObject* wall = Box({0, 1.6f, 20}, {60, 60, 1});
  Wire(false);
  weapons->globalWeaponIndex = 0;
  weapons->SwitchWeaponRemote();
  Frames(1);
  weapons->FireRemote();
  EXPECT_EQ(own->GetComponent<HitBox>()->HitCount(), 0);
  EXPECT_EQ(other->GetComponent<HitBox>()->HitCount(), 0);
  EXPECT_NE(engine.FindObject("Blood"), nullptr);  // it met the other body
  EXPECT_EQ(weapons->links.calls.fireAnimations, 1);
  EXPECT_EQ(weapons->links.calls.singleShots, 0);
  engine.DestroyImmediate(other);
  Run(0.1);  // past the rate
  weapons->FireRemote();
  EXPECT_EQ(ImpactsOn(*wall, "Concrete"), 1);
  EXPECT_EQ(weapons->currentSelectedWeapon->BulletsLeft(), 30);  // copies keep no ammunition
}

TEST_F(FiringTest, AFirstPersonWeaponWithoutAnAnimationPlayerSaysSoOnce) {
  AddWeapon(kPrimarySection, {});
  AddWeapon(kSecondarySection, {.name = "Pistol", .fireType = FireType::Pistol});
  Wire();
  for (int tap = 0; tap < 3; ++tap) {  // pistol, the empty special section, the rifle again
    Settings().input.RequestWeaponSwitch();
    Frames(1);
  }
  ASSERT_EQ(weapons->globalWeaponIndex, 0);
  int lines = 0;
  for (const auto& line : engine.GetLog().Lines()) lines += line.text == FPSWeapon::kMissingAnimationLine ? 1 : 0;
  EXPECT_EQ(lines, 2);  // once per weapon, not per draw
}

}  // namespace
}  // namespace game
