#include "engine/anim/animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <memory>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animation_system.h"
#include "engine/core/engine.h"

namespace engine {
namespace {

Quat AboutY(float degrees) { return glm::angleAxis(glm::radians(degrees), Vec3(0, 1, 0)); }
float YawOf(const Quat& q) {
  const Quat p = q.w < 0 ? -q : q;
  return glm::degrees(2.0f * std::atan2(p.y, p.w));
}

// A clip that turns each named bone from `from` to `to` degrees about y over `length` seconds.
std::shared_ptr<AnimationClip> Turn(const char* name, float length, float from, float to,
                                    std::initializer_list<const char*> bones) {
  auto clip = std::make_shared<AnimationClip>(name, length);
  for (const char* b : bones) {
    clip->AddRotationKey(b, 0, AboutY(from));
    clip->AddRotationKey(b, length, AboutY(to));
  }
  return clip;
}

// A soldier: Soldier > Hips > (Spine > Spine2 > Arm > Hand), (Leg).
class AnimationTest : public ::testing::Test {
 protected:
  AnimationTest() : engine_(EngineOptions{.echoLog = false}) {
    engine_.Emplace<AnimationSystem>();
    soldier_ = engine_.CreateObject("Soldier");
    GameObject* hips = engine_.CreateObject("Hips", &soldier_->GetTransform());
    GameObject* spine = engine_.CreateObject("Spine", &hips->GetTransform());
    GameObject* spine2 = engine_.CreateObject("Spine2", &spine->GetTransform());
    GameObject* arm = engine_.CreateObject("Arm", &spine2->GetTransform());
    engine_.CreateObject("Hand", &arm->GetTransform());
    engine_.CreateObject("Leg", &hips->GetTransform());
    animation_ = soldier_->AddComponent<Animation>();
  }

  float Yaw(const char* bone) const { return YawOf(soldier_->GetTransform().FindDeep(bone)->LocalRotation()); }
  void Frame(double seconds) { engine_.Step(seconds); }

  static constexpr std::initializer_list<const char*> kAll = {"Hips", "Spine", "Spine2", "Arm", "Leg"};

  Engine engine_;
  GameObject* soldier_;
  Animation* animation_;
};

TEST_F(AnimationTest, HigherLayerOverridesALowerOneOnItsMixingBoneOnly) {
  animation_->AddClip(Turn("legs", 1, 10, 10, kAll))->wrapMode = WrapMode::Loop;
  AnimationState* fire = animation_->AddClip(Turn("fire", 1, 70, 70, kAll));
  fire->layer = 5;
  fire->AddMixingTransform(*soldier_->GetTransform().FindDeep("Spine2"));
  animation_->Play("legs");
  animation_->Play("fire");  // another layer: the legs go on
  Frame(0.1);
  EXPECT_TRUE(animation_->IsPlaying("legs"));
  for (const char* bone : {"Hips", "Spine", "Leg"}) EXPECT_NEAR(Yaw(bone), 10, 1e-3f) << bone;
  for (const char* bone : {"Spine2", "Arm"}) EXPECT_NEAR(Yaw(bone), 70, 1e-3f) << bone;
  EXPECT_NEAR(Yaw("Hand"), 0, 1e-6f);  // no clip has a track for it: left alone

  // Without recursion the mixing bone drives itself only.
  fire->RemoveMixingBone("Spine2");
  fire->AddMixingBone("Spine2", false);
  Frame(0.1);
  EXPECT_NEAR(Yaw("Spine2"), 70, 1e-3f);
  EXPECT_NEAR(Yaw("Arm"), 10, 1e-3f);
}

TEST_F(AnimationTest, LayerChangesAndRemovedStatesTakeEffectOnTheNextFrame) {
  animation_->AddClip(Turn("legs", 1, 10, 10, kAll))->wrapMode = WrapMode::Loop;
  AnimationState* aim = animation_->AddClip(Turn("aim", 1, 50, 50, {"Spine", "Arm"}));
  aim->wrapMode = WrapMode::Loop;
  aim->layer = 2;
  animation_->Play("legs");
  animation_->Play("aim");
  Frame(0.1);
  EXPECT_NEAR(Yaw("Arm"), 50, 1e-3f);

  // Below the legs now: the legs hide it wherever both drive a bone.
  aim->layer = -1;
  Frame(0.1);
  EXPECT_NEAR(Yaw("Arm"), 10, 1e-3f);
  EXPECT_NEAR(Yaw("Spine"), 10, 1e-3f);
  animation_->State("legs")->weight = 0.5f;  // the lower layer takes what the legs leave
  Frame(0.1);
  EXPECT_NEAR(Yaw("Arm"), 30, 1e-3f);
  EXPECT_NEAR(Yaw("Leg"), 5, 1e-3f);  // the rest pose takes it where the aim has no track

  // With the legs gone, the aim drives its bones alone and the others keep their last pose.
  ASSERT_TRUE(animation_->RemoveClip("legs"));
  EXPECT_FALSE(animation_->RemoveClip("legs"));
  Frame(0.1);
  EXPECT_NEAR(Yaw("Arm"), 50, 1e-3f);
  EXPECT_NEAR(Yaw("Spine"), 50, 1e-3f);
  EXPECT_NEAR(Yaw("Leg"), 5, 1e-3f);
}

TEST_F(AnimationTest, OnceStopsAtItsEndLoopWrapsClampHolds) {
  struct Case {
    WrapMode wrap;
    bool playing;
    float time;
    float yaw;
  };
  // A 1 s clip from 0 to 40 degrees, after 1.25 s.
  for (const Case c : {Case{WrapMode::Once, false, 0.0f, 40}, Case{WrapMode::Loop, true, 0.25f, 10},
                       Case{WrapMode::ClampForever, true, 1.25f, 40}}) {
    Engine engine(EngineOptions{.echoLog = false});
    engine.Emplace<AnimationSystem>();
    GameObject* root = engine.CreateObject("Root");
    engine.CreateObject("Spine", &root->GetTransform());
    auto* a = root->AddComponent<Animation>();
    AnimationState* s = a->AddClip(Turn("swing", 1, 0, 40, {"Spine"}));
    s->wrapMode = c.wrap;
    a->Play("swing");
    for (int i = 0; i < 3; ++i) engine.Step(0.25);
    EXPECT_TRUE(a->IsPlaying("swing")) << static_cast<int>(c.wrap);
    engine.Step(0.25);
    engine.Step(0.25);
    EXPECT_EQ(a->IsPlaying("swing"), c.playing) << static_cast<int>(c.wrap);
    EXPECT_EQ(a->IsPlaying(), c.playing);
    EXPECT_NEAR(s->time, c.time, 1e-5f) << static_cast<int>(c.wrap);
    EXPECT_NEAR(YawOf(root->GetTransform().Find("Spine")->LocalRotation()), c.yaw, 1e-3f) << static_cast<int>(c.wrap);
  }
}

TEST_F(AnimationTest, CrossFadeBlendsThenStopsTheOthersOfItsLayer) {
  animation_->AddClip(Turn("walk", 1, 0, 0, kAll))->wrapMode = WrapMode::Loop;
  animation_->AddClip(Turn("run", 1, 60, 60, kAll))->wrapMode = WrapMode::Loop;
  AnimationState* aim = animation_->AddClip(Turn("aim", 1, 20, 20, {"Arm"}));
  aim->wrapMode = WrapMode::Loop;
  aim->layer = 3;
  animation_->Play("walk");
  animation_->Play("aim");
  Frame(0.1);

  animation_->CrossFade("run");  // 0.3 s
  Frame(0.15);
  AnimationState& walk = *animation_->State("walk");
  AnimationState& run = *animation_->State("run");
  EXPECT_TRUE(walk.enabled);
  EXPECT_TRUE(run.IsFading());
  EXPECT_NEAR(walk.weight, 0.5f, 1e-4f);
  EXPECT_NEAR(run.weight, 0.5f, 1e-4f);
  EXPECT_NEAR(Yaw("Hips"), 30, 0.01f);  // halfway between 0 and 60
  EXPECT_NEAR(Yaw("Arm"), 20, 1e-3f);  // the higher layer is not part of the fade

  Frame(0.15);
  EXPECT_FALSE(animation_->IsPlaying("walk"));
  EXPECT_TRUE(animation_->IsPlaying("run"));
  EXPECT_NEAR(run.weight, 1.0f, 1e-6f);
  EXPECT_FALSE(run.IsFading());
  EXPECT_TRUE(animation_->IsPlaying("aim"));
  EXPECT_NEAR(Yaw("Hips"), 60, 1e-3f);

  // Playing by name stops the others of the layer at once.
  animation_->Play("walk");
  EXPECT_FALSE(animation_->IsPlaying("run"));
  EXPECT_TRUE(animation_->IsPlaying("aim"));
  EXPECT_FALSE(animation_->CrossFade("nothing"));
  EXPECT_FALSE(animation_->Play("nothing"));
}

TEST_F(AnimationTest, NegativeSpeedPlaysBackwards) {
  AnimationState* walk = animation_->AddClip(Turn("walk", 1, 0, 40, {"Leg"}));
  walk->wrapMode = WrapMode::Loop;
  walk->speed = -1;
  animation_->Play("walk");
  Frame(0.25);
  EXPECT_NEAR(walk->time, 0.75f, 1e-5f);  // from the end backwards, wrapped
  EXPECT_NEAR(Yaw("Leg"), 30, 1e-3f);

  // A once-clip played backwards starts at its end and stops at its start.
  AnimationState* rise = animation_->AddClip(Turn("rise", 1, 0, 40, {"Arm"}));
  rise->layer = 1;
  rise->speed = -2;
  animation_->Play("rise");
  EXPECT_NEAR(rise->time, 1.0f, 1e-6f);
  Frame(0.25);
  EXPECT_NEAR(Yaw("Arm"), 20, 1e-3f);
  Frame(0.25);
  EXPECT_FALSE(animation_->IsPlaying("rise"));
  EXPECT_NEAR(Yaw("Arm"), 0, 1e-3f);  // the last pose shown is the clip's start
}

TEST_F(AnimationTest, SampleClipPosesTheBonesWithoutTouchingStates) {
  auto clip = Turn("idle", 2, 0, 80, {"Spine", "Arm"});
  clip->AddPositionKey("Hips", 0, Vec3(0, 1, 0));
  clip->AddPositionKey("Hips", 2, Vec3(0, 3, 0));
  animation_->AddClip(clip);
  animation_->SampleClip(*clip, 0.5f);
  EXPECT_NEAR(Yaw("Spine"), 20, 1e-3f);
  EXPECT_NEAR(Yaw("Arm"), 20, 1e-3f);
  EXPECT_NEAR(soldier_->GetTransform().Find("Hips")->LocalPosition().y, 1.5f, 1e-5f);
  EXPECT_FALSE(animation_->IsPlaying());
  EXPECT_EQ(animation_->State("idle")->time, 0.0f);

  // Sample() poses from the states as they are, without moving their time.
  AnimationState* idle = animation_->State("idle");
  idle->enabled = true;
  idle->weight = 1;
  idle->time = 1.5f;
  animation_->Sample();
  EXPECT_NEAR(Yaw("Spine"), 60, 1e-3f);
  EXPECT_EQ(idle->time, 1.5f);
}

TEST_F(AnimationTest, RewindRestartsAPlayingStateAndTimeScaleZeroPauses) {
  AnimationState* fire = animation_->AddClip(Turn("fire", 1, 0, 40, {"Arm"}));
  animation_->Play("fire");
  Frame(0.25);
  Frame(0.25);
  EXPECT_NEAR(fire->NormalizedTime(), 0.5f, 1e-5f);
  ASSERT_TRUE(animation_->Rewind("fire"));
  EXPECT_EQ(fire->time, 0.0f);
  EXPECT_TRUE(fire->enabled);
  Frame(0.25);
  EXPECT_NEAR(Yaw("Arm"), 10, 1e-3f);

  engine_.SetTimeScale(0);
  Frame(0.25);
  EXPECT_NEAR(fire->time, 0.25f, 1e-6f);
  engine_.SetTimeScale(1);
  Frame(0.25);
  EXPECT_NEAR(fire->time, 0.5f, 1e-6f);
}

TEST_F(AnimationTest, AfterUpdateCallbacksAdjustTheAnimatedPose) {
  // A flinch turns the spine a little further after the animation has posed it; the next
  // frame's pose starts from the clip again, so the flinch never piles up.
  struct Flinch : Behaviour<Flinch> {
    void LateUpdate() override {
      Transform& spine2 = *GetTransform().FindDeep("Spine2");
      spine2.SetLocalRotation(spine2.LocalRotation() * AboutY(-5));
    }
  };
  animation_->AddClip(Turn("legs", 1, 10, 10, kAll))->wrapMode = WrapMode::Loop;
  animation_->Play("legs");
  soldier_->AddComponent<Flinch>();
  for (int i = 0; i < 3; ++i) Frame(0.1);
  EXPECT_NEAR(Yaw("Spine2"), 5, 1e-3f);
  EXPECT_NEAR(Yaw("Spine"), 10, 1e-3f);

  // Paused: the untouched bones are not written again, the adjusted one still is.
  engine_.SetTimeScale(0);
  Frame(0.1);
  const unsigned spineVersion = soldier_->GetTransform().FindDeep("Spine")->Version();
  const unsigned legVersion = soldier_->GetTransform().FindDeep("Leg")->Version();
  for (int i = 0; i < 3; ++i) Frame(0.1);
  EXPECT_EQ(soldier_->GetTransform().FindDeep("Spine")->Version(), spineVersion);
  EXPECT_EQ(soldier_->GetTransform().FindDeep("Leg")->Version(), legVersion);
  EXPECT_NEAR(Yaw("Spine2"), 5, 1e-3f);
}

TEST_F(AnimationTest, PlaysAutomaticallyOnActivationAndOnlyWhileActive) {
  engine_.Get<AnimationSystem>().Clips().Add(Turn("idle", 1, 0, 40, {"Spine"}));
  ObjectTemplate tmpl;
  tmpl.name = "Dummy";
  tmpl.root.name = "Dummy";
  ObjectSpec spine;
  spine.name = "Spine";
  tmpl.root.children.push_back(spine);
  ComponentSpec entry;
  entry.type = "Animation";
  entry.fields.Set("clip", "idle");
  entry.fields.Set("clips", Data(Data::List{Data("idle"), Data("missing")}));
  tmpl.root.components.push_back(entry);
  RegisterAnimationComponents(engine_.Types());
  GameObject* dummy = engine_.Instantiate(tmpl, Vec3(0, 0, 0), Quat(1, 0, 0, 0));
  ASSERT_NE(dummy, nullptr);
  auto* a = dummy->GetComponent<Animation>();
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->IsPlaying("idle"));
  EXPECT_EQ(a->StateCount(), 1);
  EXPECT_TRUE(engine_.GetLog().Contains("no clip named \"missing\""));

  Frame(0.25);
  dummy->SetActive(false);
  EXPECT_EQ(engine_.Get<AnimationSystem>().ActiveCount(), 1u);  // the soldier's only
  Frame(0.25);
  EXPECT_NEAR(a->State("idle")->time, 0.25f, 1e-6f);
  dummy->SetActive(true);  // activation plays the default clip again; it was playing already
  Frame(0.25);
  EXPECT_NEAR(a->State("idle")->time, 0.5f, 1e-6f);
}

TEST_F(AnimationTest, CopiesDriveTheirOwnBonesAndLostBonesAreSkipped) {
  animation_->AddClip(Turn("legs", 1, 0, 40, kAll))->wrapMode = WrapMode::Loop;
  animation_->Play("legs");
  Frame(0.25);  // binds the original's bones
  GameObject* copy = engine_.Instantiate(*soldier_, Vec3(5, 0, 0), Quat(1, 0, 0, 0));
  auto* copied = copy->GetComponent<Animation>();
  ASSERT_NE(copied, nullptr);
  EXPECT_FALSE(copied->IsPlaying());  // the set-up is copied, playback starts afresh
  copied->Play("legs");
  Frame(0.25);
  Frame(0.25);
  EXPECT_NEAR(Yaw("Spine"), 30, 1e-3f);  // 0.75 s into the original
  EXPECT_NEAR(YawOf(copy->GetTransform().FindDeep("Spine")->LocalRotation()), 20, 1e-3f);

  engine_.DestroyImmediate(&soldier_->GetTransform().FindDeep("Arm")->Object());
  Frame(0.25);  // the destroyed arm reads as absent; the rest still animates
  EXPECT_NEAR(Yaw("Spine"), 0, 1e-3f);
  EXPECT_EQ(soldier_->GetTransform().FindDeep("Arm"), nullptr);

  // A new arm is found once the bones are looked up again.
  engine_.CreateObject("Arm", soldier_->GetTransform().FindDeep("Spine2"));
  Frame(0.25);
  EXPECT_NEAR(Yaw("Arm"), 0, 1e-6f);
  animation_->RebindBones();
  Frame(0.25);
  EXPECT_NEAR(Yaw("Arm"), 20, 1e-3f);
  EXPECT_NEAR(Yaw("Spine"), 20, 1e-3f);
}

}  // namespace
}  // namespace engine
