// The inventory's input step: the switch cycle, aiming with zoom and scope, and what clears it.
#include <cmath>

#include "engine/render/camera.h"
#include "game/combat/fps_weapon.h"
#include "game/combat/player_weapons.h"
#include "game/player/fps_controller.h"
#include "game/settings/game_settings.h"
#include "tests/game/combat/weapons_fixture.h"

namespace game {
namespace {

// The constructor adds every weapon before a test wires the inventory, so each test can still set
// a starting choice or wire a remote copy. Rifle and sniper share section 1, which gives the
// global indices rifle 0, sniper 1, pistol 2 and knife 3.
class InventoryTest : public WeaponsTest {
 protected:
  InventoryTest() {
    rifle = AddWeapon(kPrimarySection, {.name = "Rifle"});
    sniper = AddWeapon(kPrimarySection, {.name = "Sniper",
                                         .fireType = FireType::SniperRifle,
                                         .aimType = AimType::CameraOnly,
                                         .aimFOV = 20,
                                         .scopeTexture = "Scope"});
    pistol = AddWeapon(kSecondarySection, {.name = "Pistol", .fireType = FireType::Pistol});
    knife = AddWeapon(kSpecialSection, {.name = "Knife", .fireType = FireType::Knife});
  }
  FPSWeapon* InHand() const { return weapons->currentSelectedWeapon.Get(); }
  // The request only sets input state. The inventory acts on it in its own step, so a frame must
  // pass before the new weapon is in hand.
  void Tap() {
    Settings().input.RequestWeaponSwitch();
    Frames(1);
  }
  FPSWeapon *rifle, *sniper, *pistol, *knife;
};

TEST_F(InventoryTest, TheSwitchControlCyclesThroughTheSectionsAndOnlyTheWeaponInHandIsActive) {
  Wire();
  EXPECT_EQ(InHand(), rifle);  // the first step draws section 1
  EXPECT_EQ(weapons->globalWeaponIndex, 0);
  // From section 1 the taps reach sections 2 and 3, then 1 and 2 again. Index 1 never appears,
  // because the sniper is the other entry of section 1 and is not the one selected there.
  const FPSWeapon* expected[] = {pistol, knife, rifle, pistol};
  const int indices[] = {2, 3, 0, 2};
  for (int i = 0; i < 4; ++i) {
    Tap();
    EXPECT_EQ(InHand(), expected[i]) << i;
    EXPECT_EQ(weapons->globalWeaponIndex, indices[i]);
    EXPECT_EQ(InHand()->weaponIndex, indices[i]);
    for (const FPSWeapon* w : {rifle, sniper, pistol, knife}) EXPECT_EQ(w->Object().ActiveSelf(), w == InHand());
  }
  EXPECT_EQ(Settings().input.switchWeaponIndex(), 2);  // 4 was folded back to 1 on the way
}

TEST_F(InventoryTest, AnInventoryNotYetSetUpDrawsNothing) {
  Frames(3);
  EXPECT_FALSE(weapons->currentSelectedWeapon);
  EXPECT_TRUE(rifle->Object().ActiveSelf());  // untouched until set-up hides the weapons
  Wire();
  EXPECT_EQ(InHand(), rifle);
  EXPECT_FALSE(sniper->Object().ActiveSelf());
}

TEST_F(InventoryTest, SelectingTheSectionInHandDrawsNothing) {
  Wire();
  // The deploy time is 0.1 s, so the rifle is ready by now. That makes doneTaking a witness: it
  // could only be false below if the weapon had been drawn again.
  Run(0.3);
  ASSERT_TRUE(rifle->doneTaking);
  weapons->GetWeaponToSelect(kPrimarySection);
  weapons->GetWeaponToSelect(7);  // no such section
  EXPECT_EQ(InHand(), rifle);
  EXPECT_TRUE(rifle->doneTaking);  // a new draw would have started the deploy time again
}

TEST_F(InventoryTest, AimingZoomsShowsTheScopeAndEndsOnToggleSwitchAndReload) {
  // Set before wiring, because the frame that Wire runs already draws section 1. Entry 1 of that
  // section is the sniper.
  weapons->selectedPrimary = 1;
  Wire();
  ASSERT_EQ(InHand(), sniper);
  auto* view = weapons->mainPlayerCamera.Get();
  ASSERT_NE(view, nullptr);
  auto aim = [&] {
    Settings().input.RequestAim();
    Frames(1);
  };

  aim();
  EXPECT_TRUE(weapons->isAimed);
  EXPECT_EQ(Settings().currentScopeTexture, "Scope");
  // The target in the settings jumps at once, while the camera's own field of view glides towards
  // it. Hence the exact check here and the tolerance of 0.5 after half a second of frames.
  EXPECT_FLOAT_EQ(Settings().currentFOV, 20);
  Frames(30);
  EXPECT_NEAR(view->fieldOfView, 20, 0.5f);
  aim();  // toggled off: cleared in the same frame
  EXPECT_FALSE(weapons->isAimed);
  EXPECT_EQ(Settings().currentScopeTexture, "");
  EXPECT_FLOAT_EQ(Settings().currentFOV, 60);
  Frames(30);
  EXPECT_NEAR(view->fieldOfView, 60, 0.5f);

  aim();
  Tap();  // to the pistol
  EXPECT_EQ(InHand(), pistol);
  EXPECT_FALSE(weapons->isAimed);
  EXPECT_EQ(Settings().currentScopeTexture, "");

  // Pistol to knife, then round to section 1, where selectedPrimary still picks the sniper rather
  // than the rifle.
  Tap();
  Tap();  // back to the sniper, with a shot fired so that a reload is possible
  Run(0.2);
  Settings().input.SetFiring(true);
  Frames(1);
  aim();
  ASSERT_TRUE(weapons->isAimed);
  Settings().input.RequestReload();
  Frames(1);
  EXPECT_TRUE(sniper->isReloading);
  EXPECT_FALSE(weapons->isAimed);
  EXPECT_EQ(Settings().currentScopeTexture, "");
}

// The rifle in hand has AimType::None. The request must be consumed as well as refused, or it
// would linger and aim a later weapon that can.
TEST_F(InventoryTest, AnAimRequestForAWeaponThatCannotAimIsDropped) {
  Wire();
  Settings().input.RequestAim();
  Frames(1);
  EXPECT_FALSE(weapons->isAimed);
  EXPECT_FALSE(Settings().input.mobileAiming());
}

TEST_F(InventoryTest, ARemoteCopyTakesTheThirdPersonWeaponOfAStreamedIndexAndKeepsItForOnesWithoutAnEntry) {
  Wire(false);
  // Index 3 has to come first, since it puts the knife in hand for the others to keep. They try
  // one past the end, far past it, and negatives down to the smallest int, written as a
  // subtraction because 2147483648 does not fit an int.
  for (int index : {3, 4, 1000, -1, -2147483647 - 1}) {
    weapons->globalWeaponIndex = index;
    weapons->SwitchWeaponRemote();
    ASSERT_NE(InHand(), nullptr) << index;
    EXPECT_TRUE(InHand()->isThirdPerson);
    EXPECT_EQ(InHand()->Object().Name(), "Knife") << index;
  }
}

TEST_F(InventoryTest, BobbingSwingsAlongTheViewAxisFromPhaseZeroAndGlidesBackAtRest) {
  engine::GameObject* idle = engine.CreateObject("Controller");  // read, never run
  idle->SetActive(false);
  auto* controller = idle->AddComponent<FPSController>();
  weapons->fpsController = engine::Ref<FPSController>(controller);
  Wire();
  const engine::Vec3 rest = firstPersonHolder->GetTransform().LocalPosition();
  controller->isMoving = controller->isGrounded = true;
  controller->speed = 9;
  weapons->DoWeaponBobbing();  // sin(0) = 0: the first step leaves the holder where it is
  EXPECT_EQ(firstPersonHolder->GetTransform().LocalPosition(), rest);
  weapons->DoWeaponBobbing();
  const engine::Vec3 swung = firstPersonHolder->GetTransform().LocalPosition();
  EXPECT_FLOAT_EQ(swung.x, rest.x);
  EXPECT_FLOAT_EQ(swung.y, rest.y);
  // No frame runs between the two calls, so the phase is one step: 0.0235 * 9 = 0.2115. Its sine,
  // about 0.21, times 0.0275 moves the holder some 0.0058 back, from z 0.2 to about 0.1942.
  EXPECT_NEAR(swung.z, rest.z - std::sin(0.0235f * 9) * 0.0275f, 1e-6f);
  controller->isMoving = false;
  Run(1);
  EXPECT_EQ(weapons->timer, 0);
  EXPECT_NEAR(firstPersonHolder->GetTransform().LocalPosition().z, rest.z, 1e-4f);
}

}  // namespace
}  // namespace game
