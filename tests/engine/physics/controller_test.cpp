// The character controller on a floor: walls, steps, slopes, landing, ceilings and crouching.
#include <gtest/gtest.h>

#include <cmath>

#include "physics_fixture.h"

namespace engine {
namespace {

class ControllerTest : public PhysicsFixture {
 protected:
  ControllerTest() {
    Floor();
    GameObject* soldier = Object("Soldier", {0, 0, 0});
    controller_ = soldier->AddComponent<CharacterController>();
    controller_->SetCenter({0, 1, 0});  // feet at the object's position
    Settle();
  }
  // Presses down until the controller stands on what is below.
  void Settle() {
    for (int i = 0; i < 3; ++i) controller_->Move({0, -0.5f, 0});
  }
  // `frames` moves of `step` each, as a walking character with a little downward push does;
  // returns the union of the flags.
  std::uint8_t Walk(Vec3 step, int frames) {
    std::uint8_t all = 0;
    for (int i = 0; i < frames; ++i) all |= controller_->Move(step + Vec3(0, -0.1f, 0));
    return all;
  }
  Vec3 Feet() const { return controller_->GetTransform().Position(); }
  float Skin() const { return controller_->SkinWidth(); }

  CharacterController* controller_;
};

TEST_F(ControllerTest, StandsOnTheFloorWithItsSkinBelow) {
  EXPECT_TRUE(controller_->IsGrounded());
  EXPECT_NEAR(Feet().y, Skin(), 1e-3f);
  EXPECT_EQ(controller_->Move({0, -0.1f, 0}), kCollisionBelow);
  // A move with nothing below is not grounded.
  EXPECT_EQ(controller_->Move({0, 1, 0}), kCollisionNone);
  EXPECT_FALSE(controller_->IsGrounded());
}

TEST_F(ControllerTest, WalkingIntoAWallSlidesAlongIt) {
  Box("Wall", {3, 2, 0}, {1, 4, 40});  // face at x = 2.5
  std::uint8_t flags = Walk({0.1f, 0, 0.1f}, 60);
  EXPECT_TRUE(flags & kCollisionSides);
  EXPECT_TRUE(controller_->IsGrounded());
  EXPECT_NEAR(Feet().x, 2.5f - 0.5f - Skin(), 2e-3f);  // stopped at the wall
  EXPECT_NEAR(Feet().z, 6, 1e-3f);  // the z part went on
  EXPECT_NEAR(Feet().y, Skin(), 1e-3f);  // and did not climb it
}

TEST_F(ControllerTest, ClimbsStepsUpToTheStepOffsetAndNoHigher) {
  struct Case {
    float height;
    bool climbs;
  };
  const Case cases[] = {{0.1f, true}, {0.29f, true}, {0.31f, false}, {0.6f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    GameObject* step = &Box("Step", {4, c.height / 2, 0}, {4, c.height, 40})->Object();
    controller_->GetTransform().SetPosition({0, 0.2f, 0});
    Settle();
    Walk({0.1f, 0, 0}, 40);
    if (c.climbs) {
      EXPECT_NEAR(Feet().y, c.height + Skin(), 2e-3f);
      EXPECT_GT(Feet().x, 3);
    } else {
      // Stopped where the lower cap meets the step's edge (or its face), still on the floor.
      EXPECT_NEAR(Feet().y, Skin(), 2e-3f);
      EXPECT_LT(Feet().x, 2 - 0.5f);
      EXPECT_GT(Feet().x, 2 - 0.5f - Skin() - 1e-3f);
    }
    engine_.DestroyImmediate(step);
  }
}

TEST_F(ControllerTest, WalksUpGentleSlopesButNotSteepOnes) {
  struct Case {
    float degrees;
    bool climbs;
  };
  const Case cases[] = {{20, true}, {40, true}, {50, false}, {70, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    // A long plank turned about z so that its top face rises towards +x from x = 2, y = 0.
    float a = c.degrees * math::kDeg2Rad;
    Vec3 along(std::cos(a), std::sin(a), 0), normal(-std::sin(a), std::cos(a), 0);
    Vec3 centre = Vec3(2, -0.02f, 0) + along * 10.0f - normal * 0.5f;
    BoxCollider* ramp = Box("Ramp", centre, {20, 1, 40}, {0, 0, c.degrees});
    ASSERT_NEAR(glm::dot(ramp->GetTransform().Up(), normal), 1, 1e-4f);  // the rotation sense assumed
    controller_->GetTransform().SetPosition({0, 0.2f, 0});
    Settle();
    Walk({0.1f, 0, 0}, 60);
    if (c.climbs) {
      EXPECT_GT(Feet().y, 1.0f);
      EXPECT_TRUE(controller_->IsGrounded());
    } else {
      EXPECT_LT(Feet().y, controller_->StepOffset());
      EXPECT_LT(Feet().x, 2.2f);
    }
    engine_.DestroyImmediate(&ramp->Object());
  }
}

TEST_F(ControllerTest, LandingReportsBelowAndCeilingsReportAbove) {
  controller_->GetTransform().SetPosition({0, 3, 0});
  controller_->Move({0, 0.01f, 0});  // leave the ground
  ASSERT_FALSE(controller_->IsGrounded());
  int frames = 0;
  std::uint8_t flags = kCollisionNone;
  while (!(flags & kCollisionBelow) && frames < 100) {
    flags = controller_->Move({0.02f, -0.25f, 0});
    ++frames;
  }
  EXPECT_EQ(flags, kCollisionBelow);
  EXPECT_NEAR(Feet().y, Skin(), 1e-3f);
  EXPECT_NEAR(Feet().x, 0.02f * frames, 0.03f);

  Box("Ceiling", {0, 3.5f, 0}, {10, 1, 10});  // underside at y = 3
  flags = kCollisionNone;
  for (int i = 0; i < 10 && !(flags & kCollisionAbove); ++i) flags = controller_->Move({0, 0.3f, 0});
  EXPECT_TRUE(flags & kCollisionAbove);
  EXPECT_NEAR(Feet().y + 2, 3 - Skin(), 1e-3f);
}

TEST_F(ControllerTest, CrouchingLetsItPassUnderALowBeam) {
  Box("Beam", {3, 2.25f, 0}, {1, 1.5f, 40});  // underside at y = 1.5
  Walk({0.1f, 0, 0}, 50);
  EXPECT_LT(Feet().x, 2.5f - 0.5f);  // standing, the head meets the beam
  controller_->SetHeight(1.2f);
  controller_->SetCenter({0, 0.6f, 0});
  Walk({0.1f, 0, 0}, 50);
  EXPECT_GT(Feet().x, 4);
  EXPECT_NEAR(Feet().y, Skin(), 1e-3f);
  // The world shape follows at once.
  EXPECT_NEAR(controller_->WorldShape().Bounds().max.y, Feet().y + 1.2f, 1e-3f);
}

TEST_F(ControllerTest, VelocityIsTheLastMoveOverItsFrame) {
  engine_.Step(0.05);
  Vec3 before = Feet();
  controller_->Move({0.2f, -0.1f, 0});
  Vec3 moved = Feet() - before;
  EXPECT_NEAR(moved.x, 0.2f, 1e-4f);
  EXPECT_NEAR(controller_->Velocity().x, moved.x / 0.05f, 1e-3f);
  EXPECT_NEAR(controller_->Velocity().y, 0, 1e-3f);  // the floor held it
  // A displacement that is not a number does not move it.
  controller_->Move({std::nanf(""), 0, 0});
  EXPECT_EQ(Feet(), before + moved);
}

TEST_F(ControllerTest, AnotherControllerIsSolidAndTheOwnColliderIsNot) {
  GameObject* other = Object("Other", {3, 0.2f, 0});
  other->AddComponent<CharacterController>()->SetCenter({0, 1, 0});
  // A collider on the controller's own object is ignored by its moves.
  controller_->Object().AddComponent<BoxCollider>()->SetSize({3, 3, 3});
  Walk({0.1f, 0, 0}, 40);
  EXPECT_NEAR(Feet().x, 3 - 1 - Skin(), 0.01f);
}

TEST_F(ControllerTest, ItsMovesCarryTheHitBoxesBelowIt) {
  // A head box on a child of the soldier and a chest box on a grandchild: after each move a ray
  // finds them where the soldier went, and one that was switched off only once it is back.
  GameObject* body = engine_.CreateObject("Body", &controller_->GetTransform());
  GameObject* head = engine_.CreateObject("Head", &body->GetTransform());
  head->GetTransform().SetLocalPosition({0, 1.8f, 0});
  auto* headBox = head->AddComponent<BoxCollider>();
  headBox->SetSize({0.3f, 0.3f, 0.3f});
  body->GetTransform().SetLocalPosition({0, 1.2f, 0});
  auto* chestBox = body->AddComponent<BoxCollider>();
  chestBox->SetSize({0.6f, 0.6f, 0.6f});
  controller_->Object().SetLayer(kIgnoreRaycastLayer);  // so that rays meet only the boxes
  auto hitAt = [&](float height) {
    RaycastHit hit;
    const Vec3 at = controller_->GetTransform().Position();
    return physics_.Raycast(at + Vec3(0, height, -10), {0, 0, 1}, hit, 20) ? hit.collider : nullptr;
  };
  for (int i = 0; i < 3; ++i) {
    Walk({0.3f, 0, 0.2f}, 5);
    EXPECT_EQ(hitAt(3.0f), headBox) << i;
    EXPECT_EQ(hitAt(1.2f), chestBox) << i;
  }
  headBox->SetEnabled(false);
  Walk({0.3f, 0, 0}, 5);
  EXPECT_EQ(hitAt(3.0f), nullptr);
  headBox->SetEnabled(true);
  Walk({0.3f, 0, 0}, 5);
  EXPECT_EQ(hitAt(3.0f), headBox);
}

TEST_F(ControllerTest, LooseBodiesDoNotBlockKinematicOnesDo) {
  GameObject* crate = Object("Crate", {2, 1, 0});
  crate->AddComponent<BoxCollider>()->SetSize({1, 2, 4});
  Rigidbody* body = crate->AddComponent<Rigidbody>();
  body->SetUseGravity(false);
  Walk({0.1f, 0, 0}, 40);
  EXPECT_NEAR(Feet().x, 4, 1e-3f);
  body->SetKinematic(true);
  controller_->GetTransform().SetPosition({0, Feet().y, 0});
  Walk({0.1f, 0, 0}, 40);
  EXPECT_NEAR(Feet().x, 1.5f - 0.5f - Skin(), 2e-3f);
}

}  // namespace
}  // namespace engine
