// Ladders on the real character controller: a trigger box in front of a block whose top is the
// landing, climbed by pushing forward, down when looking down, and left by facing away, by a
// jump (Space) or over the top.
#include <cmath>

#include "engine/core/input.h"
#include "game/player/fps_controller.h"
#include "game/player/fps_mouse_look.h"
#include "game/player/soldier_damage.h"
#include "game/settings/game_settings.h"
#include "tests/game/player/soldier_fixture.h"

namespace game {
namespace {

using engine::Vec3;

class LadderTest : public SoldierTest {
 protected:
  LadderTest() {
    Floor();
    ladder = Ladder({0, 2.5f, 5}, {1.2f, 5, 0.6f});
    Box({0, 2.5f, 7.65f}, {4, 5, 4.7f});  // the wall behind the ladder, its top the landing
    soldier = Spawn({0, 0.5f, 2});
  }

  // Pushes forward until the soldier has climbed to `height`.
  void ClimbTo(float height) {
    Settings().input.SetMoveDirection({0, 1});
    for (int i = 0; i < 600 && soldier.Position().y < height; ++i) Frames(1);
    ASSERT_GE(soldier.Position().y, height);
    ASSERT_EQ(soldier.controller->currentLadder.Get(), ladder);
  }

  // One frame of look input: degrees of yaw and of pitch at the default sensitivity.
  void Look(float yaw, float pitch) {
    Settings().input.SetLookDirection({yaw / 1.5f, pitch / 1.5f});
    Frames(1);
    Settings().input.SetLookDirection({0, 0});
  }

  engine::GameObject* ladder = nullptr;
  SoldierParts soldier;
};

TEST_F(LadderTest, PushingForwardClimbsToTheTopAndStepsOff) {
  Settings().input.SetMoveDirection({0, 1});
  bool climbed = false;
  for (int i = 0; i < 240 && !(climbed && soldier.controller->isGrounded); ++i) {
    Frames(1);
    climbed = climbed || soldier.controller->movementState == FPSController::kClimbing;
  }
  EXPECT_TRUE(climbed);
  Settings().input.SetMoveDirection({0, 0});
  Run(0.5);
  EXPECT_FALSE(soldier.controller->currentLadder);
  EXPECT_TRUE(soldier.controller->isGrounded);
  EXPECT_EQ(soldier.controller->movementState, FPSController::kWalking);
  EXPECT_NEAR(soldier.Position().y, 5.08f, 0.05f);
  EXPECT_GT(soldier.Position().z, 5.5f);
  EXPECT_TRUE(soldier.damage->Requests().empty());
}

TEST_F(LadderTest, TheClimbingSenseFollowsTheLookPitch) {
  struct Case {
    float pitch;
    bool up;
  } cases[] = {{0, true}, {-20, true}, {-30, false}, {30, true}};
  for (const Case& c : cases) {
    engine.DestroyImmediate(soldier.root);
    soldier = Spawn({0, 0.5f, 2});
    ClimbTo(1.5f);
    Look(0, c.pitch);
    const float before = soldier.Position().y;
    Frames(10);
    EXPECT_EQ(soldier.Position().y > before, c.up) << c.pitch;
    EXPECT_NEAR(std::fabs(soldier.Position().y - before), 6.5f / 6, 0.05f) << c.pitch;
    EXPECT_EQ(soldier.controller->currentLadder.Get(), ladder) << c.pitch;
  }
}

TEST_F(LadderTest, FacingAwayLeavesTheLadder) {
  ClimbTo(1.5f);
  Look(180, 0);
  Frames(1);
  EXPECT_FALSE(soldier.controller->currentLadder);
  EXPECT_GT(soldier.controller->ladderAngle, 0);
  EXPECT_LT(soldier.controller->ladderAngle, 90);
}

TEST_F(LadderTest, SpaceJumpsOffUpAndAwayAndTheFallIsMeasuredFromTheLadder) {
  ClimbTo(2);
  Settings().input.SetMoveDirection({0, 0});
  engine.GetInput().TapKey(engine::Key::Space);
  Frames(1);
  EXPECT_FALSE(soldier.controller->currentLadder);
  EXPECT_NEAR(soldier.controller->moveDirection.y, 8, 1e-4f);
  EXPECT_NEAR(soldier.controller->moveDirection.z, -3.5f, 1e-4f);
  const float leftAt = soldier.Position().z;
  Run(2);
  EXPECT_TRUE(soldier.controller->isGrounded);
  EXPECT_LT(soldier.Position().z, leftAt - 1);
  EXPECT_TRUE(soldier.damage->Requests().empty());
}

TEST_F(LadderTest, AWindowOnTheLadderKeepsTheLastVelocity) {
  ClimbTo(1);
  const Vec3 climbing = soldier.controller->moveDirection;
  Settings().input.SetMenuOpened(true);
  Settings().input.SetMoveDirection({0, 0});
  engine.GetInput().TapKey(engine::Key::Space);
  Frames(3);
  EXPECT_EQ(soldier.controller->moveDirection, climbing);
  EXPECT_EQ(soldier.controller->currentLadder.Get(), ladder);
}

TEST_F(LadderTest, OnlyTheSoldierTaggedPlayerAttaches) {
  Frames(1);
  soldier.root->SetTag("Untagged");  // as a copy another peer owns
  Settings().input.SetMoveDirection({0, 1});
  for (int i = 0; i < 120; ++i) {
    Frames(1);
    ASSERT_FALSE(soldier.controller->currentLadder);
  }
  EXPECT_LT(soldier.Position().y, 0.5f);
}

}  // namespace
}  // namespace game
