#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/anim/pose_evaluator.h"

namespace engine::anim {
namespace {

Quat AboutY(float degrees) { return glm::angleAxis(glm::radians(degrees), Vec3(0, 1, 0)); }
float YawOf(const Quat& q) {
  const Quat p = q.w < 0 ? -q : q;
  return glm::degrees(2.0f * std::atan2(p.y, p.w));
}

// Three bones: 0 "Hips", 1 "Spine", 2 "Arm". A state drives the bones its clip has tracks for.
class PoseBlend : public ::testing::Test {
 protected:
  struct Playing {
    const AnimationClip* clip;
    float weight;
    int layer;
    std::vector<BoneBinding> mask;  // per bone
  };

  static AnimationClip Constant(const char* name, std::initializer_list<std::pair<const char*, float>> yaws) {
    AnimationClip clip(name, 1.0f);
    for (auto [bone, yaw] : yaws) clip.AddRotationKey(bone, 0, AboutY(yaw));
    return clip;
  }

  Playing Play(const AnimationClip& clip, float weight, int layer, std::vector<bool> allowed = {true, true, true}) {
    Playing p{&clip, weight, layer, {}};
    const char* bones[] = {"Hips", "Spine", "Arm"};
    for (int b = 0; b < 3; ++b) {
      const int track = allowed[static_cast<std::size_t>(b)] ? clip.TrackIndex(bones[b]) : -1;
      const BoneTrack* t = track < 0 ? nullptr : &clip.Tracks()[static_cast<std::size_t>(track)];
      p.mask.push_back(BoneBinding{track, t != nullptr && t->HasRotation(), t != nullptr && t->HasPosition()});
    }
    return p;
  }

  // Evaluates the states (given highest layer first) over a rest pose of 0 degrees.
  std::vector<BonePose> Evaluate(std::vector<Playing>& playing) {
    std::vector<StateSample> samples;
    for (Playing& p : playing) samples.push_back({p.clip->Tracks().data(), 0.0f, p.weight, p.layer, p.mask.data()});
    std::vector<BonePose> rest(3);
    rest[0].position = Vec3(0, 1, 0);
    for (BonePose& r : rest) r.writeRotation = r.writePosition = true;
    std::vector<BonePose> out(3);
    PosePlan plan;
    plan.Build(samples, rest);
    patterns_ = plan.PatternCount();
    EvaluatePose(samples, plan, rest, out);
    return out;
  }

  std::size_t patterns_ = 0;  // of the last evaluation's plan
};

TEST_F(PoseBlend, HigherLayerOverridesOnlyTheBonesItDrives) {
  const AnimationClip legs = Constant("legs", {{"Hips", 10}, {"Spine", 20}, {"Arm", 30}});
  const AnimationClip fire = Constant("fire", {{"Hips", 70}, {"Spine", 80}, {"Arm", 90}});
  // The fire state is masked to Spine and Arm, as a mixing bone at the spine would do.
  std::vector<Playing> playing{Play(fire, 1, 5, {false, true, true}), Play(legs, 1, 0)};
  const auto pose = Evaluate(playing);
  EXPECT_NEAR(YawOf(pose[0].rotation), 10, 1e-3f);
  EXPECT_NEAR(YawOf(pose[1].rotation), 80, 1e-3f);
  EXPECT_NEAR(YawOf(pose[2].rotation), 90, 1e-3f);
  EXPECT_EQ(patterns_, 2u);  // the hips alone; the spine and the arm, driven alike, together
}

TEST_F(PoseBlend, WeightsShareALayerAndTheRestPoseTakesWhatIsLeft) {
  const AnimationClip a = Constant("a", {{"Spine", 0}});
  const AnimationClip b = Constant("b", {{"Spine", 80}});
  struct Case {
    const char* what;
    float weightA, weightB;
    int layerA, layerB;
    float yaw;
  };
  // Symmetric blends have exact midpoints, whatever the interpolation between two rotations.
  for (const Case c : {Case{"half and half in one layer", 0.5f, 0.5f, 0, 0, 40},
                       Case{"over-full layer is normalised", 1.0f, 1.0f, 0, 0, 40},
                       Case{"half of a higher layer over a full lower one", 1.0f, 0.5f, 0, 3, 40},
                       Case{"a full higher layer hides the lower one", 1.0f, 1.0f, 0, 3, 80},
                       Case{"half weight alone blends with the rest pose", 0.0f, 0.5f, 0, 0, 40}}) {
    std::vector<Playing> playing;
    if (c.layerB >= c.layerA) {
      playing.push_back(Play(b, c.weightB, c.layerB));
      if (c.weightA > 0) playing.push_back(Play(a, c.weightA, c.layerA));
    } else {
      playing.push_back(Play(a, c.weightA, c.layerA));
      playing.push_back(Play(b, c.weightB, c.layerB));
    }
    const auto pose = Evaluate(playing);
    EXPECT_TRUE(pose[1].writeRotation) << c.what;
    EXPECT_NEAR(YawOf(pose[1].rotation), c.yaw, 1e-3f) << c.what;
    EXPECT_FALSE(pose[0].writeRotation) << c.what;  // no state has a Hips track
  }
}

TEST_F(PoseBlend, BonesBlendedAlikeEachSampleTheirOwnTracks) {
  // All three bones are driven by the same two states on the same layer, so they share one
  // set of blend factors; each still blends its own keys.
  const AnimationClip a = Constant("a", {{"Hips", 0}, {"Spine", 20}, {"Arm", -40}});
  const AnimationClip b = Constant("b", {{"Hips", 60}, {"Spine", 40}, {"Arm", 40}});
  std::vector<Playing> playing{Play(a, 0.5f, 1), Play(b, 0.5f, 1)};
  const auto pose = Evaluate(playing);
  const float expected[] = {30, 30, 0};  // the midpoints
  EXPECT_EQ(patterns_, 1u);
  for (int bone = 0; bone < 3; ++bone) {
    EXPECT_TRUE(pose[static_cast<std::size_t>(bone)].writeRotation) << bone;
    EXPECT_NEAR(YawOf(pose[static_cast<std::size_t>(bone)].rotation), expected[bone], 1e-3f) << bone;
  }
}

TEST_F(PoseBlend, PositionAndRotationBlendAsSeparateChannels) {
  AnimationClip bob("bob", 1.0f);
  bob.AddPositionKey("Hips", 0, Vec3(0, 3, 0));
  const AnimationClip turn = Constant("turn", {{"Hips", 50}});
  std::vector<Playing> playing{Play(turn, 1, 2), Play(bob, 0.5f, 0)};
  const auto pose = Evaluate(playing);
  EXPECT_TRUE(pose[0].writeRotation);
  EXPECT_NEAR(YawOf(pose[0].rotation), 50, 1e-3f);  // the turn layer takes the whole rotation
  ASSERT_TRUE(pose[0].writePosition);
  EXPECT_NEAR(pose[0].position.y, 2.0f, 1e-5f);  // half of 3 plus half of the rest height 1
  EXPECT_FALSE(pose[2].writePosition);
}

}  // namespace
}  // namespace engine::anim
