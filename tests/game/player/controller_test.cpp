// The first-person controller on the real character controller: falls, jumps, the diagonal
// rule, windows holding the input, slopes, the dead glide and the fall out of the map.
#include <cmath>
#include <limits>

#include "engine/math/mathf.h"
#include "engine/physics/character_controller.h"
#include "game/player/fps_controller.h"
#include "game/player/fps_mouse_look.h"
#include "game/player/soldier_damage.h"
#include "game/settings/game_settings.h"
#include "tests/game/player/soldier_fixture.h"

namespace game {
namespace {

using engine::Vec3;

// False as soon as one component is NaN or infinite.
bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Length in the ground plane; height is left out, so falling or jumping does not count as walking.
float Horizontal(Vec3 v) { return std::hypot(v.x, v.z); }

using ControllerTest = SoldierTest;

TEST_F(ControllerTest, FallingDamageComesOnlyFromFallsBeyondTheThreshold) {
  Floor();
  // Height of the soldier's origin when standing on the floor. Spawning at rest + height makes the
  // fall exactly that height.
  const float rest = RestHeight();
  struct Case {
    float height;
    int requests;
    std::int32_t damage;
  } cases[] = {{10.0f, 0, 0}, {12.0f, 1, -60}, {30.1f, 1, -150}};
  for (const Case& c : cases) {
    SoldierParts s = Spawn({0, rest + c.height, 0});
    Run(3);
    // Without this, an empty request list could simply mean that the soldier is still in the air.
    ASSERT_TRUE(s.controller->isGrounded) << c.height;
    ASSERT_EQ(static_cast<int>(s.damage->Requests().size()), c.requests) << c.height;
    if (c.requests > 0) {
      EXPECT_EQ(s.damage->Requests()[0], (DamageRecord{c.damage, -35, -1}));
    }
    // Every case drops at the same spot, so the next soldier would otherwise land on this one.
    engine.DestroyImmediate(s.root);
  }
}

TEST_F(ControllerTest, AHurtingFallLogsSlowsAndRollsTheView) {
  Floor();
  const float rest = RestHeight();
  std::vector<std::string> lines;
  engine.GetLog().SetListener([&](const engine::Log::Line& l) { lines.push_back(l.text); });
  SoldierParts s = Spawn({0, rest + 12.05f, 0});
  while (!s.controller->isGrounded) Frames(1);
  Frames(1);
  ASSERT_EQ(s.damage->Requests().size(), 1u);
  ASSERT_EQ(lines.size(), 1u);
  // Only the beginning of the line is compared, so further digits or text may follow.
  EXPECT_EQ(lines[0].rfind("Ouch! Fell 12.0", 0), 0u) << lines[0];
  // The slowdown and the view roll fade with time, so they are read right after landing. Three
  // seconds later the factor must be back at 1 and the roll at 0.
  EXPECT_LT(s.controller->fallSlowDown, 0.5f);
  EXPECT_GT(s.controller->firstPersonViewRotation.z, 6);
  Run(3);
  EXPECT_NEAR(s.controller->fallSlowDown, 1, 1e-3f);
  EXPECT_NEAR(s.controller->firstPersonViewRotation.z, 0, 1e-3f);
}

TEST_F(ControllerTest, AJumpOnFlatGroundRisesAboutOnePointSixAndDoesNoDamage) {
  Floor();
  SoldierParts s = Spawn({0, 0.5f, 0});
  Run(1);
  // Taken after a second of settling, so the peak is measured from the resting height and not from
  // the spawn point.
  const float start = s.Position().y;
  Settings().input.RequestJump();
  float peak = start;
  for (int i = 0; i < 120; ++i) {
    Frames(1);
    peak = std::max(peak, s.Position().y);
  }
  EXPECT_FALSE(Settings().input.mobileJumping());
  // The rise is v * v / (2 * g): with speed 8 and gravity 20 that is 64 / 40 = 1.6. The tolerance
  // covers the fixed steps in which the jump is computed.
  EXPECT_NEAR(peak - start, 8.0f * 8.0f / (2 * 20), 0.15f);
  EXPECT_TRUE(s.controller->isGrounded);
  EXPECT_NEAR(s.Position().y, start, 1e-3f);
  EXPECT_TRUE(s.damage->Requests().empty());
}

TEST_F(ControllerTest, AJumpAskedForInTheAirIsCarriedOutOnLandingEvenIfAnotherSoldierStartsMeanwhile) {
  Floor();
  SoldierParts s = Spawn({0, 3, 0});
  Frames(5);
  ASSERT_FALSE(s.controller->isGrounded);
  Settings().input.RequestJump();
  Spawn({5, 0.5f, 0}, 0, -1, Copy::OtherPeers);  // its start must not take this peer's request
  Frames(5);
  EXPECT_TRUE(Settings().input.mobileJumping());  // waits for the ground
  bool landed = false, jumpedAgain = false;
  float low = 1e9f;
  for (int i = 0; i < 120; ++i) {
    Frames(1);
    // The lowest point so far serves as the ground level. A jump rises about 1.6, so climbing more
    // than 1 above it after landing can only be the delayed jump.
    low = std::min(low, s.Position().y);
    landed = landed || s.controller->isGrounded;
    if (landed && s.Position().y > low + 1) jumpedAgain = true;
  }
  EXPECT_TRUE(landed);
  EXPECT_TRUE(jumpedAgain);
  EXPECT_FALSE(Settings().input.mobileJumping());
}

TEST_F(ControllerTest, DiagonalInputSettlesAtThreeQuartersOfTheWalk) {
  Floor();
  SoldierParts s = Spawn({0, 0.5f, 0});
  Run(0.5);
  Settings().input.SetMoveDirection({1, 1});
  for (int i = 0; i < 120; ++i) {
    Frames(1);
    ASSERT_EQ(s.controller->movementState, FPSController::kWalking);  // never slow with the default speeds
  }
  // Each axis is scaled by 0.75, so the speed is 9 * 0.75 * sqrt(2), about 9.55, a little faster
  // than walking straight at 9.
  EXPECT_NEAR(s.controller->input.inputModifyFactor, 0.75f, 1e-3f);
  EXPECT_NEAR(Horizontal(s.capsule->Velocity()), 9 * 0.75f * std::sqrt(2.0f), 0.1f);
  Settings().input.SetMoveDirection({0, 1});
  Run(2);
  EXPECT_NEAR(Horizontal(s.capsule->Velocity()), 9, 0.1f);
  EXPECT_TRUE(s.controller->isMoving);
}

TEST_F(ControllerTest, AWindowHoldingTheInputStopsWalkingAndJumping) {
  Floor();
  SoldierParts s = Spawn({0, 0.5f, 0});
  Run(1);
  const Vec3 start = s.Position();
  Settings().input.SetMenuOpened(true);
  Settings().input.SetMoveDirection({0, 1});
  Settings().input.RequestJump();
  float highest = start.y;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    highest = std::max(highest, s.Position().y);
  }
  EXPECT_LT(Horizontal(s.Position() - start), 1e-3f);
  EXPECT_LT(highest - start.y, 1e-3f);
  // The request is used up while the window is open, so it cannot turn into a jump once the window
  // closes.
  EXPECT_FALSE(Settings().input.mobileJumping());  // taken on the ground without a jump
  EXPECT_FALSE(s.controller->isMoving);
  Settings().input.SetMenuOpened(false);
  Run(1);
  // The move direction was never cleared, so closing the window is enough to start walking.
  EXPECT_GT(s.Position().z - start.z, 5);
}

TEST_F(ControllerTest, SteepSlopesSlideAndWalkableOnesHoldWithAFinitePosition) {
  struct Case {
    float angle;
    float slopeLimit;
    // The limit itself already slides: 45 degrees with a limit of 45 does, 30 does not. Flat
    // ground holds even with a limit of 0.
    bool slides;
  } cases[] = {{0, 0, false}, {30, 45, false}, {45, 45, true}, {60, 45, true}};
  for (const Case& c : cases) {
    engine::GameObject* slope = Box({0, 0, 0}, {30, 1, 10}, {0, 0, c.angle});
    SoldierParts s = Spawn({0, 2.5f, 0}, 0, c.slopeLimit);
    // Lets the soldier reach the slope first, so the drop from 2.5 is not counted as sliding.
    Run(0.5);
    const Vec3 landed = s.Position();
    bool finite = true;
    for (int i = 0; i < 60; ++i) {
      Frames(1);
      finite = finite && Finite(s.Position()) && Finite(s.controller->moveDirection);
    }
    EXPECT_TRUE(finite) << c.angle;
    // The horizontal part of the slope's up vector points downhill. The tiny x offset keeps
    // normalize from dividing by zero on the flat box, whose up vector has no horizontal part.
    const Vec3 downhill =
        glm::normalize(Vec3(slope->GetTransform().Up().x, 0, slope->GetTransform().Up().z) + Vec3(1e-9f, 0, 0));
    const float slid = glm::dot(s.Position() - landed, downhill);
    if (c.slides) {
      EXPECT_GT(slid, 1) << c.angle;
      EXPECT_LT(s.Position().y, landed.y - 0.5f) << c.angle;
    } else {
      EXPECT_LT(Horizontal(s.Position() - landed), 0.02f) << c.angle;
    }
    engine.DestroyImmediate(s.root);
    // The next case puts its box in the same place, so this one has to go first.
    engine.DestroyImmediate(slope);
  }
}

TEST_F(ControllerTest, ADeadSoldierOnTheGroundGlidesToAStop) {
  Floor();
  SoldierParts s = Spawn({0, 0.5f, 0});
  Settings().input.SetMoveDirection({0, 1});
  Run(2);
  // The forward input stays held, so the slowing down also shows that a dead soldier no longer
  // follows it.
  s.damage->playerKilled = true;
  Frames(1);
  EXPECT_GT(Horizontal(s.capsule->Velocity()), 8);  // no sudden stop
  Run(0.5);
  const float half = Horizontal(s.capsule->Velocity());
  EXPECT_GT(half, 1);
  EXPECT_LT(half, 8);
  Run(4);
  EXPECT_LT(Horizontal(s.capsule->Velocity()), 0.05f);
}

TEST_F(ControllerTest, AFallBelowTheMapHurtsOnceForTheHeightFallenAndStops) {
  Box({0, -0.5f, 0}, {10, 1, 10});
  // The box reaches only 5 units from the centre, so at x = 40 there is nothing below to land on.
  SoldierParts s = Spawn({40, 0, 0});
  Run(5);
  ASSERT_EQ(s.damage->Requests().size(), 1u);
  const DamageRecord record = s.damage->Requests()[0];
  EXPECT_EQ(record[1], -35);
  EXPECT_LE(record[0], -5 * 20);  // at least the margin below the map's lowest point (-1)
  // At 5 points per unit the damage stands for a fall of 20 to 23 units. Stopping 20 below -1
  // makes 21, and the rest leaves room for the distance covered in the last step.
  EXPECT_GE(record[0], -5 * 23);
  const Vec3 held = s.Position();
  // A second wait of the same length shows that the soldier is held in place and not hurt again.
  Run(5);
  EXPECT_EQ(s.damage->Requests().size(), 1u);
  EXPECT_TRUE(Finite(s.Position()));
  EXPECT_NEAR(s.Position().y, held.y, 1e-4f);
}

TEST_F(ControllerTest, OnlyTheLocalCopyIsTaggedAndMovedByTheInput) {
  Floor();
  SoldierParts local = Spawn({0, 0.5f, 0});
  SoldierParts remote = Spawn({5, 0.5f, 0}, 0, -1, Copy::OtherPeers);
  const engine::Vec3 remoteStart = remote.Position();
  // Both copies share one input object, so the remote one must be kept from reacting to it.
  Settings().input.SetMoveDirection({0, 1});
  Run(1);
  EXPECT_TRUE(local.root->CompareTag("Player"));
  EXPECT_TRUE(local.camera->ActiveInHierarchy());
  EXPECT_GT(local.Position().z, 3);
  EXPECT_FALSE(remote.root->CompareTag("Player"));
  EXPECT_FALSE(remote.controller->Enabled());
  EXPECT_FALSE(remote.yaw->Enabled());
  EXPECT_FALSE(remote.camera->ActiveInHierarchy());
  // Compared exactly: with its controller disabled, the remote copy must not move at all.
  EXPECT_EQ(remote.Position(), remoteStart);
}

}  // namespace
}  // namespace game
