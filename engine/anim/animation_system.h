#pragma once
// The animation module of an engine instance: the clips by name, and the list of active
// Animation components it advances and poses once per frame with the frame's game time.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/module.h"

namespace engine {

class Animation;
class AnimationClip;
class ComponentTypes;
class Engine;

// Makes the animation component known to templates by its type name, "Animation".
void RegisterAnimationComponents(ComponentTypes& types);

class AnimationClipLibrary {
 public:
  // Replaces a clip of the same name. A null clip is ignored.
  void Add(std::shared_ptr<const AnimationClip> clip);
  std::shared_ptr<const AnimationClip> Add(AnimationClip clip);
  std::shared_ptr<const AnimationClip> Find(std::string_view name) const;
  std::size_t Count() const { return clips_.size(); }

 private:
  std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> clips_;
};

class AnimationSystem : public Module {
 public:
  static constexpr ModuleStage kStage = ModuleStage::Animation;
  explicit AnimationSystem(Engine& engine) : engine_(engine) {}
  ~AnimationSystem() override;

  AnimationClipLibrary& Clips() { return clips_; }
  const AnimationClipLibrary& Clips() const { return clips_; }

  // Advances and poses every active animation by `deltaTime` seconds.
  void Update(float deltaTime);
  void OnAnimate() override;
  std::size_t ActiveCount() const { return active_.size(); }

 private:
  friend class Animation;
  void Register(Animation& animation);
  void Unregister(Animation& animation);

  Engine& engine_;
  AnimationClipLibrary clips_;
  std::vector<Animation*> active_;  // enabled components on active objects
};

}  // namespace engine
