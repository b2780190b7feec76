// The touch hand-over's rules: who takes each request back, the weapon slot's count, and the
// stick and look reading as zero while a window holds the input.
#include "game/settings/player_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace game {
namespace {

TEST(PlayerInput, AOneShotRequestIsTakenOnceByItsConsumer) {
  struct Kind {
    const char* name;
    void (PlayerInput::*request)();
    bool (PlayerInput::*consume)();
    bool (PlayerInput::*raised)() const;
  };
  const Kind kinds[] = {
      {"reload", &PlayerInput::RequestReload, &PlayerInput::ConsumeReload, &PlayerInput::mobileReloading},
      {"aim", &PlayerInput::RequestAim, &PlayerInput::ConsumeAim, &PlayerInput::mobileAiming},
      {"jump", &PlayerInput::RequestJump, &PlayerInput::ConsumeJump, &PlayerInput::mobileJumping},
  };
  for (const Kind& k : kinds) {
    PlayerInput input;
    EXPECT_FALSE((input.*k.consume)()) << k.name;
    (input.*k.request)();
    (input.*k.request)();  // two taps before the consumer looks are one request
    EXPECT_TRUE((input.*k.raised)()) << k.name;
    EXPECT_TRUE((input.*k.raised)()) << k.name << ": looking does not take it";
    EXPECT_TRUE((input.*k.consume)()) << k.name;
    EXPECT_FALSE((input.*k.raised)()) << k.name;
    EXPECT_FALSE((input.*k.consume)()) << k.name;
  }
}

TEST(PlayerInput, HeldRequestsLastUntilTheirProducerLetsGo) {
  PlayerInput input;
  input.SetFiring(true);
  input.SetRefilling(true);
  // Reading, a window opening and one-shot consumers leave them alone.
  input.SetMenuOpened(true);
  input.ConsumeReload();
  input.ConsumeAim();
  EXPECT_TRUE(input.mobileFiring());
  EXPECT_TRUE(input.refillingAmmo());
  input.SetFiring(false);
  EXPECT_FALSE(input.mobileFiring());
  EXPECT_TRUE(input.refillingAmmo());
  input.SetRefilling(false);
  EXPECT_FALSE(input.refillingAmmo());
}

TEST(PlayerInput, WeaponSlotCountsTapsAndFoldsBackToTheFirstSlot) {
  PlayerInput input;
  EXPECT_EQ(input.TakeWeaponSlot(), 1);
  input.RequestWeaponSwitch();
  input.RequestWeaponSwitch();  // two taps in one frame
  EXPECT_EQ(input.switchWeaponIndex(), 3);
  EXPECT_EQ(input.TakeWeaponSlot(), 3);
  EXPECT_EQ(input.TakeWeaponSlot(), 3);  // the slot stays until the next tap
  input.RequestWeaponSwitch();
  EXPECT_EQ(input.switchWeaponIndex(), 4);
  EXPECT_EQ(input.TakeWeaponSlot(), 1);
  EXPECT_EQ(input.switchWeaponIndex(), 1);
  input.RequestWeaponSwitch();
  input.ResetWeaponSlot();  // the buy menu's reset
  EXPECT_EQ(input.TakeWeaponSlot(), 1);
}

TEST(PlayerInput, StickAndLookReadAsZeroWhileAWindowHoldsTheInput) {
  PlayerInput input;
  input.SetMoveDirection({1, -0.5f});
  input.SetLookDirection({5.5f, 2});
  input.RequestJump();
  input.SetMenuOpened(true);
  EXPECT_EQ(input.moveDirection(), engine::Vec2(0, 0));
  EXPECT_EQ(input.lookDirection(), engine::Vec2(0, 0));
  EXPECT_TRUE(input.mobileJumping());  // its consumer decides what a request means behind a window
  input.SetMenuOpened(false);
  EXPECT_EQ(input.moveDirection(), engine::Vec2(1, -0.5f));
  EXPECT_EQ(input.lookDirection(), engine::Vec2(5.5f, 2));
}

TEST(PlayerInput, ADirectionThatIsNotANumberReadsAsNone) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const engine::Vec2 bad : {engine::Vec2(nan, 0), engine::Vec2(0, inf), engine::Vec2(-inf, nan)}) {
    PlayerInput input;
    input.SetMoveDirection({1, 1});
    input.SetMoveDirection(bad);
    input.SetLookDirection(bad);
    EXPECT_EQ(input.moveDirection(), engine::Vec2(0, 0));
    EXPECT_EQ(input.lookDirection(), engine::Vec2(0, 0));
  }
}

TEST(PlayerInput, TheKeyboardAndMouseAddToTheTouchControls) {
  PlayerInput input;
  input.SetKeyboardMove({1, 1});
  const engine::Vec2 diagonal = input.moveDirection();
  EXPECT_NEAR(diagonal.x, 0.7071f, 1e-4f);  // two producers cannot push the stick past full
  EXPECT_NEAR(diagonal.y, 0.7071f, 1e-4f);
  input.SetKeyboardMove({0, 0});
  input.SetMoveDirection({0.3f, 0.4f});  // the touch stick alone keeps its own length
  EXPECT_EQ(input.moveDirection(), engine::Vec2(0.3f, 0.4f));
  input.SetKeyboardMove({0, 1});
  EXPECT_NEAR(glm::length(input.moveDirection()), 1, 1e-5f);
  input.SetLookDirection({1, 0});
  input.SetPointerLook({0.5f, -2});
  EXPECT_EQ(input.lookDirection(), engine::Vec2(1.5f, -2));
  input.SetMenuOpened(true);
  EXPECT_EQ(input.lookDirection(), engine::Vec2(0, 0));
  EXPECT_EQ(input.moveDirection(), engine::Vec2(0, 0));
  input.SetMenuOpened(false);
  input.SetPointerLook({std::nanf(""), 0});
  EXPECT_EQ(input.lookDirection(), engine::Vec2(1, 0));
}

TEST(PlayerInput, AWeaponKeySelectsItsSlotAndNothingElse) {
  PlayerInput input;
  for (const int slot : {3, 2, 1}) {
    input.SelectWeaponSlot(slot);
    EXPECT_EQ(input.TakeWeaponSlot(), slot);
  }
  input.SelectWeaponSlot(2);
  for (const int bad : {0, 4, -1}) {
    input.SelectWeaponSlot(bad);
    EXPECT_EQ(input.switchWeaponIndex(), 2);
  }
}

}  // namespace
}  // namespace game
