// Rigid bodies: impulses at points, gravity and drag, resting on static colliders, and fast
// bodies that must not pass through thin floors.
#include <gtest/gtest.h>

#include <cmath>

#include "physics_fixture.h"

namespace engine {
namespace {

class RigidbodyTest : public PhysicsFixture {
 protected:
  Rigidbody* Body(const std::string& name, Vec3 position, Vec3 boxSize, Vec3 euler = Vec3(0)) {
    GameObject* o = Object(name, position, euler);
    o->AddComponent<BoxCollider>()->SetSize(boxSize);
    return o->AddComponent<Rigidbody>();
  }
  void Seconds(float s) {
    for (int i = 0; i < static_cast<int>(std::lround(s / Time::kFixedStep)); ++i) FixedStep();
  }
};

TEST_F(RigidbodyTest, ImpulseAtAPointGivesLinearAndAngularVelocity) {
  Rigidbody* body = Body("Crate", {0, 5, 0}, {1, 1, 1});
  body->SetMass(2);
  body->SetUseGravity(false);
  body->SetAngularDrag(0);
  // 2 units of impulse along +z, half a unit above the centre: v = J / m = 1 along z; the
  // torque r x J = (1, 0, 0) over the cube's inertia m / 6 = 1/3 gives 3 rad/s about +x.
  body->AddForceAtPosition({0, 0, 2}, body->WorldCenterOfMass() + Vec3(0, 0.5f, 0), ForceMode::Impulse);
  EXPECT_NEAR(body->Velocity().z, 1, 1e-5f);
  EXPECT_NEAR(glm::length(body->Velocity() - Vec3(0, 0, 1)), 0, 1e-5f);
  EXPECT_NEAR(glm::length(body->AngularVelocity() - Vec3(3, 0, 0)), 0, 1e-4f);

  FixedStep();
  Transform& t = body->GetTransform();
  EXPECT_NEAR(t.Position().z, 0.02f, 1e-4f);
  EXPECT_NEAR(t.Position().y, 5, 1e-4f);
  EXPECT_NEAR(math::Angle(t.Rotation(), Quat(1, 0, 0, 0)), 3 * 0.02f * math::kRad2Deg, 0.01f);
  // A positive turn about +x carries the local up axis towards +z.
  EXPECT_GT(t.Up().z, 0);

  // An impulse through the centre does not turn it; frozen rotation never turns.
  Rigidbody* other = Body("Other", {10, 5, 0}, {1, 1, 1});
  other->SetUseGravity(false);
  other->AddForceAtPosition({0, 0, 1}, other->WorldCenterOfMass(), ForceMode::Impulse);
  EXPECT_NEAR(glm::length(other->AngularVelocity()), 0, 1e-6f);
  other->SetFreezeRotation(true);
  other->AddForceAtPosition({0, 0, 1}, other->WorldCenterOfMass() + Vec3(0, 1, 0), ForceMode::Impulse);
  EXPECT_NEAR(glm::length(other->AngularVelocity()), 0, 1e-6f);
  EXPECT_NEAR(other->Velocity().z, 2, 1e-5f);
}

TEST_F(RigidbodyTest, GravityAndDragFollowTheirFormulas) {
  Rigidbody* falling = Body("Falling", {0, 100, 0}, {1, 1, 1});
  Rigidbody* sliding = Body("Sliding", {20, 100, 0}, {1, 1, 1});
  sliding->SetUseGravity(false);
  sliding->SetDrag(1);
  sliding->SetVelocity({10, 0, 0});
  Seconds(1);
  // Semi-implicit steps: after n steps v = g t, and the drop is g dt^2 n (n + 1) / 2.
  EXPECT_NEAR(falling->Velocity().y, -9.81f, 1e-3f);
  EXPECT_NEAR(falling->GetTransform().Position().y, 100 - 9.81f * 0.02f * 0.02f * 50 * 51 / 2, 1e-3f);
  EXPECT_NEAR(sliding->Velocity().x, 10 * std::pow(1 / 1.02f, 50.0f), 1e-3f);
}

TEST_F(RigidbodyTest, BodiesComeToRestOnTheFloor) {
  Floor();
  GameObject* ball = Object("Ball", {0, 3, 0});
  ball->AddComponent<SphereCollider>()->SetRadius(0.5f);
  Rigidbody* ballBody = ball->AddComponent<Rigidbody>();
  Rigidbody* tilted = Body("Tilted", {5, 2, 0}, {1, 0.5f, 2}, {0, 30, 25});
  GameObject* shell = Object("Shell", {-5, 1, 0}, {0, 0, 80});
  auto* capsule = shell->AddComponent<CapsuleCollider>();
  capsule->SetRadius(0.05f);
  capsule->SetHeight(0.4f);
  Rigidbody* shellBody = shell->AddComponent<Rigidbody>();
  shellBody->AddForceAtPosition({0.02f, 0, 0}, shell->GetTransform().Position() + Vec3(0, 0.1f, 0), ForceMode::Impulse);
  Seconds(4);

  EXPECT_NEAR(ball->GetTransform().Position().y, 0.5f, 0.02f);
  EXPECT_LT(glm::length(ballBody->Velocity()), 0.05f);
  EXPECT_TRUE(ballBody->IsSleeping());
  // The tilted box falls on a corner and settles on a face: one of its axes stands upright
  // and its centre is half its thinnest side above the floor.
  Transform& t = tilted->GetTransform();
  float upright = std::max({std::fabs(t.Up().y), std::fabs(t.Right().y), std::fabs(t.Forward().y)});
  EXPECT_GT(upright, 0.999f);
  EXPECT_NEAR(t.Position().y, 0.25f, 0.02f);
  // The shell case lies on the floor.
  EXPECT_NEAR(shell->GetTransform().Position().y, 0.05f, 0.02f);
  EXPECT_LT(std::fabs(shell->GetTransform().Up().y), 0.05f);
}

TEST_F(RigidbodyTest, FastBodiesDoNotPassThroughThinFloors) {
  Box("Thin", {0, 0, 0}, {10, 0.05f, 10});
  GameObject* pellet = Object("Pellet", {0, 2, 0});
  pellet->AddComponent<SphereCollider>()->SetRadius(0.02f);
  Rigidbody* body = pellet->AddComponent<Rigidbody>();
  body->SetVelocity({0, -300, 0});
  // It meets the floor within the first step and bounces, but is never below its top.
  float lowest = 2;
  for (int i = 0; i < 100; ++i) {
    FixedStep();
    lowest = std::min(lowest, pellet->GetTransform().Position().y);
  }
  EXPECT_GT(lowest, 0.025f + 0.02f - 0.006f);
  EXPECT_LT(lowest, 0.025f + 0.02f + 0.01f);
}

TEST_F(RigidbodyTest, KinematicBodiesAreNotMovedButAreSolid) {
  Rigidbody* platform = Body("Platform", {0, 0, 0}, {4, 0.5f, 4});
  platform->SetKinematic(true);
  GameObject* ball = Object("Ball", {0, 2, 0});
  ball->AddComponent<SphereCollider>()->SetRadius(0.5f);
  ball->AddComponent<Rigidbody>();
  Seconds(2);
  EXPECT_EQ(platform->GetTransform().Position(), Vec3(0));
  EXPECT_NEAR(ball->GetTransform().Position().y, 0.75f, 0.02f);
}

TEST_F(RigidbodyTest, ASleepingBodyFallsWhenItsSupportGoes) {
  BoxCollider* shelf = Box("Shelf", {0, 1, 0}, {2, 0.2f, 2});
  Floor();
  GameObject* ball = Object("Ball", {0, 1.6f, 0});
  ball->AddComponent<SphereCollider>()->SetRadius(0.5f);
  Rigidbody* body = ball->AddComponent<Rigidbody>();
  Seconds(2);
  ASSERT_TRUE(body->IsSleeping());
  EXPECT_NEAR(ball->GetTransform().Position().y, 1.6f, 0.02f);
  engine_.DestroyImmediate(&shelf->Object());
  EXPECT_FALSE(body->IsSleeping());
  Seconds(2);
  EXPECT_NEAR(ball->GetTransform().Position().y, 0.5f, 0.02f);
}

}  // namespace
}  // namespace engine
