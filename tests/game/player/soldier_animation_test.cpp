// The third-person body's animation on a small skeleton built in code: the layers it sets up,
// the leg clip and its speed from the measured movement, the upper-body set per weapon, fire and
// reload on the upper body, the spine bent towards the aim only after calibration, the flinch
// and the death falls.
#include "game/player/soldier_animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "engine/anim/animation.h"
#include "engine/anim/animation_clip.h"
#include "engine/anim/animation_system.h"
#include "engine/core/engine.h"
#include "engine/math/mathf.h"
#include "game/player/fps_controller.h"
#include "game/player/soldier_motion.h"

namespace game {
namespace {

using engine::Vec3;
constexpr double kFrame = 1.0 / 60;
constexpr int kRifle = 0, kPistol = 4, kKnife = 6;  // global weapon indices

// A clip that holds `bone` turned `pitch` degrees and `still` unturned, `length` seconds long.
std::shared_ptr<const engine::AnimationClip> Hold(const std::string& name, const char* bone, float pitch,
                                                  const char* still, float length = 1) {
  auto clip = std::make_shared<engine::AnimationClip>(name, length);
  for (float t : {0.0f, length}) {
    clip->AddRotationKey(bone, t, engine::math::Euler(pitch, 0, 0));
    clip->AddRotationKey(still, t, engine::Quat(1, 0, 0, 0));
  }
  return clip;
}

// Soldier (SoldierMotion) > Body (Animation, SoldierAnimation) > Hips > Spine1 > Spine2 > Arm, and
// Soldier > Camera, the view the replication turns towards the aim point. The leg clips pose the
// lower spine, the upper-body clips the upper one, as the game's clips do. The tests write the
// soldier's motion as the replication and the inventory do.
struct BodyRig {
  BodyRig() : engine(engine::EngineOptions{.seed = 3, .echoLog = false}) {
    engine.Emplace<engine::AnimationSystem>();
    soldier = engine.CreateObject("Soldier");
    motion = soldier->AddComponent<SoldierMotion>();
    motion->aimCamera = engine::ObjectRef(camera = engine.CreateObject("Camera", &soldier->GetTransform()));
    InHand(kRifle, WeaponHold::Rifle);
    engine::GameObject* body = engine.CreateObject("Body", &soldier->GetTransform());
    engine::GameObject* hips = engine.CreateObject("Hips", &body->GetTransform());
    hips->GetTransform().SetLocalPosition({0, 1, 0});
    spine1 = engine.CreateObject("Spine1", &hips->GetTransform());
    spine1->GetTransform().SetLocalPosition({0, 0.15f, 0});
    spine2 = engine.CreateObject("Spine2", &spine1->GetTransform());
    spine2->GetTransform().SetLocalPosition({0, 0.3f, 0});
    engine.CreateObject("Arm", &spine2->GetTransform());
    camera->GetTransform().SetLocalPosition({0, 1.6f, 0});

    clips = body->AddComponent<engine::Animation>();
    for (const char* legs : {"idle", "walk", "walk_left", "walk_right", "crouch_idle", "crouch_walk", "jump"})
      clips->AddClip(Hold(legs, "Hips", 0, "Spine1"));
    for (const char* upper : {"rifle_idle", "rifle_fire", "pistol_idle", "pistol_fire", "knife_idle", "knife_fire"})
      clips->AddClip(Hold(upper, "Arm", -60, "Spine2", 0.5f));
    clips->AddClip(Hold("reload", "Arm", 20, "Spine2"));
    for (const char* fall : {"fall_a", "fall_b", "fall_c"}) clips->AddClip(Hold(fall, "Hips", -80, "Spine1"));

    animation = body->AddComponent<SoldierAnimation>();
    animation->spine1 = engine::ObjectRef(spine1);
    animation->spine2 = engine::ObjectRef(spine2);
    animation->normalSet = {"rifle_idle", "rifle_fire"};
    animation->pistolSet = {"pistol_idle", "pistol_fire"};
    animation->knifeSet = {"knife_idle", "knife_fire"};
    animation->standingSet = {"idle", "walk", "walk_left", "walk_right"};
    animation->crouchSet = {"crouch_idle", "crouch_walk", "", ""};
    animation->reload = "reload";
    animation->jumpPose = "jump";
    animation->killedFalls = {"fall_a", "fall_b", "fall_c"};
    animation->playerNetwork = engine::ObjectRef(soldier);
  }
  void InHand(int weapon, WeaponHold hold) {
    motion->weaponIndex = weapon;
    motion->weaponHold = hold;
  }

  engine::AnimationState& State(const char* name) { return *clips->State(name); }
  void Frames(int n) { engine.Advance(n, kFrame); }
  // Moves the soldier by `perSecond` (in its own axes) every frame for `seconds`.
  void Walk(Vec3 perSecond, double seconds) {
    motion->isMoving = true;
    const int frames = static_cast<int>(std::lround(seconds / kFrame));
    engine::Transform& t = soldier->GetTransform();
    for (int i = 0; i < frames; ++i) {
      t.SetPosition(t.Position() + t.TransformDirection(perSecond) * static_cast<float>(kFrame));
      engine.Step(kFrame);
    }
  }

  engine::Engine engine;
  engine::GameObject* soldier;
  SoldierMotion* motion;
  engine::GameObject* spine1;
  engine::GameObject* spine2;
  engine::GameObject* camera;
  engine::Animation* clips;
  SoldierAnimation* animation;
};

class SoldierAnimationTest : public ::testing::Test, public BodyRig {};

TEST_F(SoldierAnimationTest, SetupGivesEachClipItsLayerWrapAndMixingAndStartsNothing) {
  // A set without its fire clip is left as it was.
  clips->AddClip(Hold("half_idle", "Arm", 0, "Spine2"));
  animation->pistolSet = {"half_idle", ""};
  animation->Setup();
  struct Expected {
    const char* clip;
    engine::WrapMode wrap;
    int layer;
    bool mixedAtSpine2;
  };
  using engine::WrapMode;
  for (const Expected& e :
       {Expected{"idle", WrapMode::Loop, 0, false}, Expected{"walk_left", WrapMode::Loop, 0, false},
        Expected{"crouch_walk", WrapMode::Loop, 0, false}, Expected{"jump", WrapMode::Loop, 0, false},
        Expected{"rifle_idle", WrapMode::Loop, 3, true}, Expected{"knife_idle", WrapMode::Loop, 3, true},
        Expected{"rifle_fire", WrapMode::Once, 5, true}, Expected{"reload", WrapMode::Once, 4, true},
        Expected{"fall_c", WrapMode::Once, 0, false}, Expected{"half_idle", WrapMode::Once, 0, false}}) {
    SCOPED_TRACE(e.clip);
    const engine::AnimationState& s = State(e.clip);
    EXPECT_EQ(s.wrapMode, e.wrap);
    EXPECT_EQ(s.layer, e.layer);
    ASSERT_EQ(s.MixingBones().size(), e.mixedAtSpine2 ? 1u : 0u);
    if (e.mixedAtSpine2) {
      EXPECT_EQ(s.MixingBones()[0].name, "Spine2");
    }
  }
  EXPECT_FALSE(clips->IsPlaying());
  EXPECT_EQ(animation->movementState, FPSController::kSlowWalking);
  EXPECT_TRUE(animation->IsInvoking(SoldierAnimation::kCalculatePlayerSpeed));
}

// The leg clip and its speed for a steady movement in the soldier's own axes.
TEST_F(SoldierAnimationTest, TheLegClipAndItsSpeedFollowTheMeasuredMovement) {
  struct Case {
    const char* what;
    int state;
    Vec3 perSecond;
    const char* clip;
    float speedPerUnit;  // expected walk speed / (units per measurement), signed; 0: not a walk
  };
  // Between two measurements (0.15 s) the soldier moves perSecond * 0.15; the walk plays at 0.61
  // of that, sideways at its absolute value.
  const Case cases[] = {
      {"forwards", FPSController::kWalking, {0, 0, 6}, "walk", 0.61f * 0.15f * 6},
      {"backwards", FPSController::kWalking, {0, 0, -6}, "walk", -0.61f * 0.15f * 6},
      {"strafing left", FPSController::kSlowWalking, {-6, 0, 0}, "walk_left", 0.61f * 0.15f * 6},
      {"strafing right", FPSController::kWalking, {6, 0, 0}, "walk_right", 0.61f * 0.15f * 6},
      {"crouched, no side walks", FPSController::kCrouching, {-6, 0, 0}, "crouch_walk", 0.61f * 0.15f * 6},
      {"airborne and moving", FPSController::kAirborne, {0, 0, 6}, "jump", 0},
      {"slow drift stays idle", FPSController::kWalking, {0, 0, 1}, "idle", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BodyRig fresh;  // each case on a soldier of its own
    fresh.soldier->GetTransform().SetRotation(engine::math::Euler(0, 40, 0));
    fresh.animation->Setup();
    fresh.motion->movementState = c.state;
    fresh.Walk(c.perSecond, 1.0);
    EXPECT_EQ(fresh.animation->previousAnimationPlayed, c.clip);
    EXPECT_TRUE(fresh.clips->IsPlaying(c.clip));
    // Measurements fall on frames, so a period holds 9 or 10 of them.
    if (c.speedPerUnit != 0) {
      EXPECT_NEAR(fresh.State(c.clip).speed, c.speedPerUnit, std::abs(c.speedPerUnit) * 0.12f);
    }
  }
}

TEST_F(SoldierAnimationTest, JumpPoseStandingStillClimbingKeepsTheSetAndStoppingGoesIdle) {
  animation->Setup();
  motion->movementState = FPSController::kAirborne;
  Frames(30);
  EXPECT_TRUE(clips->IsPlaying("jump"));
  motion->movementState = FPSController::kCrouching;
  Walk({0, 0, 6}, 0.5);
  EXPECT_TRUE(clips->IsPlaying("crouch_walk"));
  // On a ladder the crouched set stays in use.
  motion->movementState = FPSController::kClimbing;
  motion->isMoving = false;
  Frames(30);
  EXPECT_EQ(animation->speed, 0);
  EXPECT_EQ(animation->previousAnimationPlayed, "crouch_idle");
  // The walk fades out over 0.3 s rather than stopping at once.
  motion->movementState = FPSController::kWalking;
  Frames(2);
  EXPECT_TRUE(clips->IsPlaying("crouch_idle"));
  EXPECT_TRUE(State("idle").IsFading());
  Frames(30);
  EXPECT_FALSE(clips->IsPlaying("crouch_idle"));
  EXPECT_NEAR(State("idle").weight, 1, 1e-4f);
}

TEST_F(SoldierAnimationTest, TheUpperBodySetChangesOncePerWeaponChange) {
  animation->Setup();
  Frames(1);
  EXPECT_TRUE(clips->IsPlaying("rifle_idle"));
  InHand(kKnife, WeaponHold::Knife);
  Frames(1);
  EXPECT_TRUE(clips->IsPlaying("knife_idle"));
  EXPECT_FALSE(clips->IsPlaying("rifle_idle"));
  EXPECT_EQ(animation->currentWeaponAnimationSet.fire, "knife_fire");
  // Chosen once: nothing plays the idle again while the same knife is in hand.
  clips->Stop("knife_idle");
  Frames(5);
  EXPECT_FALSE(clips->IsPlaying("knife_idle"));
  // A set without an idle clip falls back to the normal set.
  animation->pistolSet.idle = "";
  InHand(kPistol, WeaponHold::Pistol);
  Frames(1);
  EXPECT_TRUE(clips->IsPlaying("rifle_idle"));
  EXPECT_EQ(animation->currentWeaponAnimationSet.fire, "rifle_fire");
  // No weapon in hand keeps the last set.
  InHand(-1, WeaponHold::None);
  Frames(1);
  EXPECT_EQ(animation->previousSelectedWeapon, kPistol);
}

TEST_F(SoldierAnimationTest, FireAndReloadPlayOnTheUpperBodyOverItsIdle) {
  animation->Setup();
  Frames(1);
  const float idleArm = engine::math::EulerAngles(spine2->GetTransform().Find("Arm")->LocalRotation()).x;
  animation->PlayFireAnimation();
  EXPECT_TRUE(clips->IsPlaying("rifle_fire"));
  EXPECT_TRUE(clips->IsPlaying("rifle_idle"));  // another layer
  Frames(40);  // the half-second fire clip has ended
  EXPECT_FALSE(clips->IsPlaying("rifle_fire"));

  // Two seconds on a one-second clip: half speed, still playing at 1.9 s, over by 2.1 s.
  animation->PlayReloadAnimation(2);
  EXPECT_FLOAT_EQ(State("reload").speed, 0.5f);
  engine.AdvanceSeconds(0.5, kFrame);
  const float reloadingArm = engine::math::EulerAngles(spine2->GetTransform().Find("Arm")->LocalRotation()).x;
  EXPECT_NEAR(reloadingArm, 20, 0.01f);
  EXPECT_NE(reloadingArm, idleArm);
  engine.AdvanceSeconds(1.4, kFrame);
  EXPECT_TRUE(clips->IsPlaying("reload"));
  engine.AdvanceSeconds(0.2, kFrame);
  EXPECT_FALSE(clips->IsPlaying("reload"));
  // A reload time that is no positive number plays the clip at its own speed.
  for (float bad : {0.0f, -1.0f, NAN}) {
    animation->PlayReloadAnimation(bad);
    EXPECT_EQ(State("reload").speed, 1) << bad;
  }
}

// The angle in degrees by which a bone's world rotation differs from what the clips gave it.
float Bend(const engine::GameObject& bone, const engine::Quat& posed) {
  return engine::math::Angle(bone.GetTransform().Rotation(), posed);
}

TEST_F(SoldierAnimationTest, TheSpineBendsTowardsTheAimOnlyAfterCalibrationTheLowerPartLess) {
  animation->Setup();
  camera->GetTransform().SetLocalRotation(engine::math::Euler(-40, 0, 0));  // looking up
  Frames(1);
  const engine::Quat posed1 = spine1->GetTransform().Rotation();
  const engine::Quat posed2 = spine2->GetTransform().Rotation();
  Frames(7);  // 0.133 s after the set-up
  EXPECT_FALSE(animation->Calibrated());
  EXPECT_LT(Bend(*spine2, posed2), 1e-3f);

  // Calibrated looking straight ahead, then looking up: the upper spine follows the view, the
  // lower one a smaller share.
  camera->GetTransform().SetLocalRotation(engine::Quat(1, 0, 0, 0));
  engine.AdvanceSeconds(0.1, kFrame);
  ASSERT_TRUE(animation->Calibrated());
  EXPECT_LT(Bend(*spine2, posed2), 0.5f);
  camera->GetTransform().SetLocalRotation(engine::math::Euler(-40, 0, 0));
  Frames(1);
  const float upper = Bend(*spine2, posed2);
  const float lower = Bend(*spine1, posed1);
  EXPECT_GT(upper, 20);
  EXPECT_GT(lower, 2);
  EXPECT_LT(lower, upper * 0.6f);
  // Upwards, not down: the upper spine's forward axis rises.
  EXPECT_GT(spine2->GetTransform().Forward().y, 0.3f);
}

TEST_F(SoldierAnimationTest, TheBodyFollowsTheSoldiersMotionAndStopsWithoutOne) {
  InHand(kKnife, WeaponHold::Knife);
  motion->movementState = SoldierMotion::kCrouching;
  motion->isMoving = true;
  animation->Setup();
  Walk({0, 0, 6}, 0.5);
  EXPECT_TRUE(clips->IsPlaying("crouch_walk"));
  EXPECT_TRUE(clips->IsPlaying("knife_idle"));
  // No weapon in hand keeps the knife's set; the spine follows the motion's aim camera.
  motion->weaponIndex = -1;
  motion->weaponHold = WeaponHold::None;
  const engine::Quat posed = spine2->GetTransform().Rotation();
  camera->GetTransform().SetLocalRotation(engine::math::Euler(-40, 0, 0));
  motion->isMoving = false;
  Frames(30);
  EXPECT_TRUE(clips->IsPlaying("knife_idle"));
  EXPECT_GT(Bend(*spine2, posed), 20);
  EXPECT_EQ(animation->previousAnimationPlayed, "crouch_idle");
  // With the motion gone the body follows nothing: no new leg clip, no new set.
  engine.Destroy(motion);
  Frames(1);
  animation->isMoving = true;
  animation->movementState = SoldierMotion::kAirborne;
  Frames(10);
  EXPECT_EQ(animation->previousAnimationPlayed, "crouch_idle");
  EXPECT_FALSE(clips->IsPlaying("jump"));
}

// The flinch runs across the calibration, which takes the clips' pose, not the flinched one.
TEST_F(SoldierAnimationTest, AFlinchTurnsTheUpperSpineAndComesBack) {
  animation->Setup();
  Frames(2);
  const engine::Quat posed = spine2->GetTransform().Rotation();
  float widest = 0;
  for (int hit = 0; hit < 3; ++hit) {
    animation->DoHitMovement();  // a hit during a flinch restarts it
    EXPECT_GE(animation->hitPosition.x, -15);
    EXPECT_LE(animation->hitPosition.x, 14);
    EXPECT_GE(animation->hitPosition.y, -15);
    EXPECT_LE(animation->hitPosition.y, 14);
    Frames(3);
  }
  for (int i = 0; i < 20; ++i) {
    Frames(1);
    widest = std::max(widest, Bend(*spine2, posed));
  }
  EXPECT_GT(widest, 0.5f);
  engine.AdvanceSeconds(2, kFrame);
  EXPECT_FALSE(animation->IsRoutineRunning("HitMovement"));
  EXPECT_LT(glm::length(animation->currentHitPosition), 0.05f);
  EXPECT_LT(Bend(*spine2, posed), 0.1f);

  // A hidden body does not flinch, and says nothing about it.
  animation->Object().SetActive(false);
  animation->DoHitMovement();
  EXPECT_FALSE(animation->IsRoutineRunning("HitMovement"));
  EXPECT_EQ(engine.GetLog().Lines().size(), 0u);
}

TEST_F(SoldierAnimationTest, EveryFallIsPickedAndADeadBodyDoesNothingElse) {
  std::map<std::string, int> picked;
  for (int i = 0; i < 300; ++i) {
    animation->PlayKillAnimation();
    for (const std::string& fall : animation->killedFalls)
      if (clips->IsPlaying(fall)) ++picked[fall];
  }
  // Never set up (the local soldier's body): the falls were still made to play once.
  EXPECT_EQ(State("fall_b").wrapMode, engine::WrapMode::Once);
  ASSERT_EQ(picked.size(), 3u);
  for (const auto& [fall, count] : picked) EXPECT_GT(count, 60) << fall;

  BodyRig twice;
  twice.animation->killedFalls = {"fall_a", "fall_b"};
  twice.animation->Setup();
  twice.Frames(1);
  int second = 0;
  for (int i = 0; i < 100; ++i) {
    twice.animation->PlayKillAnimation();
    second += twice.clips->IsPlaying("fall_b") ? 1 : 0;
  }
  EXPECT_GT(second, 20);
  EXPECT_LT(second, 80);
  // Dead: only the fall plays; the legs, fire and reload stay still.
  twice.animation->PlayFireAnimation();
  twice.animation->PlayReloadAnimation(1);
  twice.Walk({0, 0, 6}, 0.5);
  int playing = 0;
  for (int s = 0; s < twice.clips->StateCount(); ++s) playing += twice.clips->StateAt(s).enabled ? 1 : 0;
  EXPECT_LE(playing, 1);
  EXPECT_FALSE(twice.clips->IsPlaying("walk"));
  EXPECT_FALSE(twice.clips->IsPlaying("rifle_fire"));
}

TEST_F(SoldierAnimationTest, StandingStillMeasuresNothingAndKeepsTheLastPosition) {
  animation->Setup();
  Walk({0, 0, 6}, 0.5);
  EXPECT_GT(animation->speed, 0);
  const Vec3 last = animation->lastPosition;
  motion->isMoving = false;
  soldier->GetTransform().SetPosition(soldier->GetTransform().Position() + Vec3(0, 0, 0.05f));
  engine.AdvanceSeconds(0.3, kFrame);
  EXPECT_EQ(animation->speed, 0);
  EXPECT_EQ(animation->forwardSpeed, 0);
  EXPECT_EQ(animation->velocity, Vec3(0, 0, 0));
  EXPECT_EQ(animation->lastPosition, last);
  EXPECT_TRUE(clips->IsPlaying("idle"));
}

}  // namespace
}  // namespace game
