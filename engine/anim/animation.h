#pragma once
// The clip animation player of an object: named clip states that drive the object's bones
// (its descendant transforms, matched to the clips' tracks by name).
//
//   Animation* a = soldier->AddComponent<Animation>();
//   a->AddClip(walk)->wrapMode = WrapMode::Loop;
//   AnimationState* fire = a->AddClip(fireClip);
//   fire->layer = 5;
//   fire->AddMixingTransform(*spine2);
//   a->CrossFade("walk");  // over 0.3 s, stopping the other states of its layer
//
// The animation module advances every active Animation by the frame's game time after the
// routines and before the after-update callbacks, which may then adjust the posed bones.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_state.h"
#include "engine/anim/pose_evaluator.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/math/types.h"

namespace engine {

class AnimationClip;

class Animation : public Behaviour<Animation> {
 public:
  static constexpr float kDefaultFadeLength = 0.3f;

  Animation() = default;
  Animation(const Animation& other);
  ~Animation() override;

  // Editor-set: play the state named `clip` whenever the object becomes active.
  bool playAutomatically = true;
  std::string clip;

  // --- states ---
  // A new state named `name` (the clip's name when empty) playing `clip`; a state of that name
  // is replaced. nullptr for a null clip. Replacing or removing a state ends the life of
  // pointers to it.
  AnimationState* AddClip(std::shared_ptr<const AnimationClip> clip, std::string name = {});
  bool RemoveClip(std::string_view name);
  AnimationState* State(std::string_view name) const;
  int StateCount() const { return static_cast<int>(states_.size()); }
  AnimationState& StateAt(int index) const { return *states_[static_cast<std::size_t>(index)]; }

  // --- playback --- (an unknown name does nothing and returns false)
  // Plays the state at full weight and stops the others of its layer. A state that plays
  // already goes on from where it is.
  bool Play(std::string_view name);
  bool Play();  // the state named by `clip`
  // Fades the state in over `fadeLength` seconds while the others of its layer fade out and
  // stop once they are silent.
  bool CrossFade(std::string_view name, float fadeLength = kDefaultFadeLength);
  // Back to the start (the end, for a state playing backwards).
  bool Rewind(std::string_view name);
  void Rewind();
  bool Stop(std::string_view name);
  void Stop();
  [[nodiscard]] bool IsPlaying(std::string_view name) const;
  [[nodiscard]] bool IsPlaying() const;

  // --- posing ---
  // Poses the bones from the states as they are, without moving time.
  void Sample();
  // Poses the bones with one clip at `time` (clamped to its length) at full weight, whatever
  // the states do.
  void SampleClip(const AnimationClip& clip, float time);
  // Looks the bones up again by name (after the skeleton was rebuilt or re-parented).
  void RebindBones();
  // Advances the states by `deltaTime` and poses the bones; the animation module calls it.
  void Tick(float deltaTime);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;
  static constexpr std::string_view kTypeName = "Animation";
  std::string_view TypeName() const override { return kTypeName; }

 private:
  friend class AnimationSystem;
  struct Bone {
    std::string name;
    ObjectRef object;  // none when no transform of that name was found
  };

  int BoneIndex(std::string_view name);
  Transform* BoneTransform(std::size_t bone) const;
  void BindIfNeeded();
  void BindState(AnimationState& s);
  bool MixingAllows(const AnimationState& s, std::size_t bone) const;
  void StartState(AnimationState& s);
  void StopState(AnimationState& s);
  void Advance(AnimationState& s, float deltaTime);
  void BuildPlan();
  // Poses the bones from the states, first advancing them by `*advance` seconds when given;
  // returns whether a state reached its end.
  bool Pose(const float* advance);

  std::vector<std::unique_ptr<AnimationState>> states_;
  std::vector<std::string> clipNames_;  // editor-set, looked up in the clip library on Awake
  std::vector<Bone> bones_;
  std::vector<anim::BonePose> rest_;  // each bone's local pose when it was first found
  bool bonesDirty_ = true;
  int systemSlot_ = -1;
  // The states in the order the layers are walked (highest layer first, then in state order),
  // and which of them drive each bone; rebuilt when the bindings, the states or a layer change.
  std::vector<std::uint32_t> order_;
  anim::PosePlan plan_;
  bool planDirty_ = true;
  // Per-frame samples of the states in walk order, and the blended pose; kept between frames.
  std::vector<anim::StateSample> samples_;
  std::vector<anim::BonePose> pose_;
  // Each bone's object, and what the last pose wrote to it: a bone whose pose and transform are
  // unchanged is not written again, so a still skeleton (a paused game) does not move
  // transform versions.
  struct Written {
    SlotId object;
    Quat rotation{1, 0, 0, 0};
    Vec3 position{0, 0, 0};
    bool hasRotation = false, hasPosition = false;
  };
  std::vector<Written> written_;
  void WritePose();
};

}  // namespace engine
