// Clip animation: one frame of animation for a match's worth of soldiers, each a 20-bone
// skeleton with legs, upper-body idle, reload and fire states on four layers, the legs
// cross-fading between idle, walk and strafe as the soldiers change direction.
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/anim/animation_clip.h"
#include "engine/anim/animation_system.h"
#include "engine/core/engine.h"
#include "report.h"

namespace {

using engine::AnimationClip;
using engine::Quat;
using engine::Vec3;

const char* const kBones[] = {"Hips",      "Spine",    "Spine1", "Spine2",    "Neck",      "Head",     "LShoulder",
                              "LUpperArm", "LForearm", "LHand",  "RShoulder", "RUpperArm", "RForearm", "RHand",
                              "LThigh",    "LCalf",    "LFoot",  "RThigh",    "RCalf",     "RFoot"};
const int kParent[] = {-1, 0, 1, 2, 3, 4, 3, 6, 7, 8, 3, 10, 11, 12, 0, 14, 15, 0, 17, 18};

// A clip keyed at 30 frames per second on every bone, each bone swinging on its own phase.
std::shared_ptr<AnimationClip> MakeClip(const std::string& name, float length, float amplitude, float phase) {
  auto clip = std::make_shared<AnimationClip>(name, length);
  const int keys = static_cast<int>(length * 30) + 1;
  for (int b = 0; b < 20; ++b) {
    for (int k = 0; k < keys; ++k) {
      const float t = length * static_cast<float>(k) / static_cast<float>(keys - 1);
      const float angle = amplitude * std::sin(6.2831853f * t / length + phase + 0.3f * static_cast<float>(b));
      clip->AddRotationKey(kBones[b], t, glm::angleAxis(glm::radians(angle), glm::normalize(Vec3(1, 0.3f * b, 0.2f))));
    }
  }
  clip->AddPositionKey("Hips", 0, Vec3(0, 1, 0));
  clip->AddPositionKey("Hips", length * 0.5f, Vec3(0, 1.05f, 0));
  clip->AddPositionKey("Hips", length, Vec3(0, 1, 0));
  return clip;
}

}  // namespace

void Figures_anim(bench::Report& report) {
  engine::Engine e(engine::EngineOptions{.echoLog = false});
  engine::AnimationSystem& system = e.Emplace<engine::AnimationSystem>();
  const auto idle = MakeClip("idle", 2.0f, 3, 0);
  const auto walk = MakeClip("walk", 1.0f, 25, 0.5f);
  const auto strafe = MakeClip("strafe", 1.0f, 20, 1.0f);
  const auto upper = MakeClip("upper_idle", 2.0f, 4, 2.0f);
  const auto reload = MakeClip("reload", 1.5f, 30, 0.2f);
  const auto fire = MakeClip("fire", 0.3f, 8, 0.1f);

  std::vector<engine::Animation*> soldiers;
  for (int i = 0; i < 32; ++i) {
    engine::GameObject* root = e.CreateObject("Soldier");
    std::vector<engine::GameObject*> bones;
    for (int b = 0; b < 20; ++b)
      bones.push_back(e.CreateObject(kBones[b], kParent[b] < 0
                                                    ? &root->GetTransform()
                                                    : &bones[static_cast<std::size_t>(kParent[b])]->GetTransform()));
    auto* a = root->AddComponent<engine::Animation>();
    for (const auto& legs : {idle, walk, strafe}) a->AddClip(legs)->wrapMode = engine::WrapMode::Loop;
    engine::AnimationState* u = a->AddClip(upper);
    u->wrapMode = engine::WrapMode::Loop;
    u->layer = 3;
    u->AddMixingBone("Spine2");
    engine::AnimationState* r = a->AddClip(reload);
    r->layer = 4;
    r->AddMixingBone("Spine2");
    engine::AnimationState* f = a->AddClip(fire);
    f->layer = 5;
    f->AddMixingBone("Spine2");
    a->Play("idle");
    a->Play("upper_idle");
    soldiers.push_back(a);
  }

  const float dt = 1.0f / 60.0f;
  long frame = 0;
  // What the game does between frames: direction changes cross-fade the legs, shots restart
  // the fire state, now and then a reload.
  auto gameFrame = [&] {
    for (std::size_t i = 0; i < soldiers.size(); ++i) {
      engine::Animation& a = *soldiers[i];
      const long f = frame + static_cast<long>(i) * 7;
      if (f % 40 == 0) a.CrossFade(f % 120 == 0 ? "idle" : (f % 80 == 0 ? "strafe" : "walk"));
      if (f % 9 == 0) {
        a.Rewind("fire");
        a.Play("fire");
      }
      if (f % 200 == 0) {
        a.Rewind("reload");
        a.Play("reload");
      }
    }
    system.Update(dt);
    ++frame;
  };
  for (int i = 0; i < 240; ++i) gameFrame();  // settle into the mix of fades and shots

  int fading = 0;
  int playing = 0;
  for (engine::Animation* a : soldiers)
    for (int s = 0; s < a->StateCount(); ++s) {
      fading += a->StateAt(s).IsFading() ? 1 : 0;
      playing += a->StateAt(s).enabled ? 1 : 0;
    }
  const double seconds = bench::Report::MedianSeconds(31, 60, gameFrame);
  report.Print("anim_update_32_soldiers", seconds * 1e6, "us");
  report.Print("anim_states_playing_32_soldiers", playing, "states");
  report.Print("anim_states_fading_32_soldiers", fading, "states");
}
