// Trigger volumes: enter and leave on both objects as a controller or a body comes and goes,
// and exactly one leave when either side is destroyed, deactivated or disabled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "physics_fixture.h"

namespace engine {
namespace {

// Writes "<object> enter <other>" and "<object> exit <other>" lines.
class Recorder final : public Behaviour<Recorder> {
 public:
  std::vector<std::string>* lines = nullptr;
  void OnTriggerEnter(Collider& other) override { Write("enter", other); }
  void OnTriggerExit(Collider& other) override { Write("exit", other); }

 private:
  void Write(const char* what, Collider& other) {
    lines->push_back(Object().Name() + " " + what + " " + other.Object().Name());
  }
};

class TriggerTest : public PhysicsFixture {
 protected:
  TriggerTest() {
    Floor();
    zone_ = Box("Zone", {0, 1, 0}, {2, 2, 2}, Vec3(0), true);
    zone_->Object().AddComponent<Recorder>()->lines = &lines_;
    GameObject* walker = Object("Walker", {-4, 0, 0});
    walker_ = walker->AddComponent<CharacterController>();
    walker_->SetCenter({0, 1, 0});
    walker->AddComponent<Recorder>()->lines = &lines_;
  }
  // Walks the controller to x, then runs a fixed step; returns the lines it raised.
  std::vector<std::string> WalkTo(float x) {
    Vec3 p = walker_->GetTransform().Position();
    walker_->Move({x - p.x, 0, 0});
    lines_.clear();
    FixedStep();
    return lines_;
  }
  using Lines = std::vector<std::string>;

  BoxCollider* zone_;
  CharacterController* walker_;
};

TEST_F(TriggerTest, ControllerEntersAndLeavesOnce) {
  EXPECT_EQ(WalkTo(-2), Lines{});
  EXPECT_EQ(WalkTo(-1), (Lines{"Zone enter Walker", "Walker enter Zone"}));
  EXPECT_EQ(WalkTo(0), Lines{});
  EXPECT_EQ(WalkTo(1), Lines{});
  EXPECT_EQ(WalkTo(3), (Lines{"Zone exit Walker", "Walker exit Zone"}));
  EXPECT_EQ(WalkTo(4), Lines{});
  EXPECT_EQ(WalkTo(0), (Lines{"Zone enter Walker", "Walker enter Zone"}));
}

TEST_F(TriggerTest, DestroyingTheMoverTellsTheTriggerOnce) {
  WalkTo(0);
  lines_.clear();
  engine_.Destroy(&walker_->Object());
  EXPECT_TRUE(lines_.empty());  // destruction happens at the end of the frame
  FixedStep();
  EXPECT_EQ(lines_, Lines{"Zone exit Walker"});
  lines_.clear();
  FixedStep();
  FixedStep();
  EXPECT_TRUE(lines_.empty());
}

TEST_F(TriggerTest, DestroyingTheTriggerTellsTheMoverOnce) {
  WalkTo(0);
  lines_.clear();
  engine_.DestroyImmediate(&zone_->Object());
  EXPECT_EQ(lines_, Lines{"Walker exit Zone"});
  lines_.clear();
  FixedStep();
  EXPECT_TRUE(lines_.empty());
}

TEST_F(TriggerTest, DeactivatingEitherSideLeavesOnceAndReactivatingEntersAgain) {
  WalkTo(0);
  lines_.clear();
  walker_->Object().SetActive(false);
  EXPECT_EQ(lines_, Lines{"Zone exit Walker"});
  lines_.clear();
  FixedStep();
  EXPECT_TRUE(lines_.empty());
  walker_->Object().SetActive(true);
  FixedStep();
  EXPECT_EQ(lines_, (Lines{"Zone enter Walker", "Walker enter Zone"}));

  lines_.clear();
  zone_->Object().SetActive(false);
  EXPECT_EQ(lines_, Lines{"Walker exit Zone"});
  lines_.clear();
  zone_->Object().SetActive(true);
  FixedStep();
  EXPECT_EQ(lines_, (Lines{"Zone enter Walker", "Walker enter Zone"}));

  // Disabling only the trigger collider: its object stays live, so it hears nothing, while the
  // mover is told.
  lines_.clear();
  zone_->SetEnabled(false);
  EXPECT_EQ(lines_, Lines{"Walker exit Zone"});
}

TEST_F(TriggerTest, ACallbackThatEndsThePairCutsTheEnterShort) {
  // The zone's own recorder runs first, then this one deactivates the walker: the walker hears
  // neither an enter nor an exit, the zone hears its enter and the exit.
  class Deactivator final : public Behaviour<Deactivator> {
   public:
    void OnTriggerEnter(Collider& other) override { other.Object().SetActive(false); }
  };
  zone_->Object().AddComponent<Deactivator>();
  EXPECT_EQ(WalkTo(0), (Lines{"Zone enter Walker", "Zone exit Walker"}));
}

TEST_F(TriggerTest, BodiesTriggerStaticSolidsDoNot) {
  // A static solid overlapping the zone raises nothing.
  Box("Crate", {0.5f, 1, 0}, {1, 1, 1})->Object().AddComponent<Recorder>()->lines = &lines_;
  // A ball dropped through a thin trigger slab enters and leaves it.
  auto* slab = Box("Slab", {10, 3, 0}, {4, 0.2f, 4}, Vec3(0), true);
  slab->Object().AddComponent<Recorder>()->lines = &lines_;
  GameObject* ball = Object("Ball", {10, 5, 0});
  ball->AddComponent<SphereCollider>()->SetRadius(0.25f);
  ball->AddComponent<Rigidbody>();
  ball->AddComponent<Recorder>()->lines = &lines_;
  lines_.clear();
  for (int i = 0; i < 100; ++i) FixedStep();
  EXPECT_EQ(lines_, (Lines{"Slab enter Ball", "Ball enter Slab", "Slab exit Ball", "Ball exit Slab"}));
}

// Layers told not to meet raise no pair; telling them so mid-overlap ends the pair as a parting
// would, and letting them meet again enters anew. Other layers are not affected.
TEST_F(TriggerTest, LayersThatDoNotMeetRaiseNoPairs) {
  walker_->Object().SetLayer(3);
  zone_->Object().SetLayer(4);
  physics_.SetLayersTrigger(4, 3, false);
  EXPECT_FALSE(physics_.LayersTrigger(3, 4));
  EXPECT_TRUE(physics_.LayersTrigger(3, 5));
  EXPECT_EQ(WalkTo(0), Lines{});

  physics_.SetLayersTrigger(3, 4, true);
  EXPECT_EQ(WalkTo(0.5f), (Lines{"Zone enter Walker", "Walker enter Zone"}));
  physics_.SetLayersTrigger(3, 4, false);
  EXPECT_EQ(WalkTo(0), (Lines{"Zone exit Walker", "Walker exit Zone"}));

  zone_->Object().SetLayer(5);
  EXPECT_EQ(WalkTo(0.5f), (Lines{"Zone enter Walker", "Walker enter Zone"}));
  physics_.SetLayersTrigger(40, 5, false);  // out of range: nothing changes
  EXPECT_EQ(WalkTo(0), Lines{});
}

}  // namespace
}  // namespace engine
