#pragma once
// The ears of the scene, usually on the camera. Positional sources are heard from the first
// active listener; without one, nothing is heard (playback state goes on all the same).
#include "engine/core/component.h"
#include "engine/math/types.h"

namespace engine {

class AudioListener : public Behaviour<AudioListener> {
 public:
  AudioListener() = default;
  AudioListener(const AudioListener& other) : Behaviour<AudioListener>(other) {}
  ~AudioListener() override;

  void OnEnable() override;
  void OnDisable() override;
  static constexpr std::string_view kTypeName = "AudioListener";
  std::string_view TypeName() const override { return kTypeName; }

 private:
  friend class AudioSystem;
  bool registered_ = false;
  Vec3 lastPosition_{0, 0, 0};
  bool tracked_ = false;
};

}  // namespace engine
