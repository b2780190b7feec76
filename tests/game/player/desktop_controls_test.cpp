// The keyboard and mouse as controls: keys make the stick and raise the requests through their
// bindings, the mouse turns the view and fires only while the pointer is locked, and neither
// undoes what the touch controls hold.
#include "game/player/desktop_controls.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/settings/game_settings.h"

namespace game {
namespace {

class DesktopControlsTest : public ::testing::Test {
 protected:
  DesktopControlsTest() {
    engine.Emplace<GameSettings>();
    engine.CreateObject("Controls")->AddComponent<DesktopControls>();
  }
  void Frame() { engine.Advance(1, 1.0 / 60); }
  PlayerInput& Input() { return Settings(engine).input; }
  engine::Engine engine{engine::EngineOptions{.seed = 5, .echoLog = false}};
};

TEST_F(DesktopControlsTest, MovementKeysMakeTheStickAndBindingsRaiseRequests) {
  engine::Input& keys = engine.GetInput();
  keys.PressKey(engine::Key::W);
  keys.PressKey(engine::Key::A);
  Frame();
  EXPECT_NEAR(Input().moveDirection().x, -0.7071f, 1e-4f);
  EXPECT_NEAR(Input().moveDirection().y, 0.7071f, 1e-4f);
  keys.ReleaseKey(engine::Key::W);
  keys.ReleaseKey(engine::Key::A);
  keys.TapKey(engine::Key::R);
  keys.TapKey(engine::Key::Space);
  keys.TapKey(engine::Key::Digit2);  // "Secondary Weapon"
  Frame();
  EXPECT_EQ(Input().moveDirection(), engine::Vec2(0, 0));
  EXPECT_TRUE(Input().ConsumeReload());
  EXPECT_TRUE(Input().ConsumeJump());
  EXPECT_EQ(Input().TakeWeaponSlot(), 2);
  // A rebound key counts, the old one no longer.
  Settings(engine).playerKeys[5] = engine::Key::E;
  keys.TapKey(engine::Key::R);
  Frame();
  EXPECT_FALSE(Input().ConsumeReload());
  keys.TapKey(engine::Key::E);
  Frame();
  EXPECT_TRUE(Input().ConsumeReload());
}

TEST_F(DesktopControlsTest, TheMouseLooksAndFiresOnlyWhileThePointerIsLocked) {
  engine::Input& in = engine.GetInput();
  in.MovePointerBy({10, -4});
  in.SetPointerButton(0, true);
  Frame();
  EXPECT_EQ(Input().lookDirection(), engine::Vec2(0, 0));  // pointing at windows
  EXPECT_FALSE(Input().mobileFiring());
  in.SetPointerButton(0, false);
  Frame();

  engine.GetDisplay().SetPointerLocked(true);
  in.MovePointerBy({10, -4});
  in.MovePointerBy({2, 0});
  in.SetPointerButton(0, true);
  Frame();
  EXPECT_NEAR(Input().lookDirection().x, 12 * 0.15f, 1e-5f);
  EXPECT_NEAR(Input().lookDirection().y, -4 * 0.15f, 1e-5f);
  EXPECT_TRUE(Input().mobileFiring());
  Frame();  // no motion this frame, the button still held
  EXPECT_EQ(Input().lookDirection(), engine::Vec2(0, 0));
  EXPECT_TRUE(Input().mobileFiring());
  in.SetPointerButton(0, false);
  Frame();
  EXPECT_FALSE(Input().mobileFiring());
}

TEST_F(DesktopControlsTest, KeysLeaveTheTouchControlsHeldRequestsAlone) {
  Input().SetFiring(true);
  Input().SetRefilling(true);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_TRUE(Input().mobileFiring());
  EXPECT_TRUE(Input().refillingAmmo());
  engine.GetInput().TapKey(engine::Key::F);  // "Use": pressed and let go
  Frame();
  Frame();
  EXPECT_FALSE(Input().refillingAmmo());
}

}  // namespace
}  // namespace game
