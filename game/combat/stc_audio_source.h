#pragma once
// Sound emitters made on demand as children of any scene object: every emitter of an object `go`
// sits under one holder "All Audio Sources" (a direct child of `go`, made on first use) and is
// named after its sound. Both distances 0 give a plain, non-positional sound.
#include <memory>
#include <string>

namespace engine {
class AudioClip;
class AudioSource;
class GameObject;
}  // namespace engine

namespace game {

class STC_AudioSource {
 public:
  static constexpr const char* kHolderName = "All Audio Sources";

  static engine::AudioSource* NewAudioSource(engine::GameObject& go, const std::string& audioName, float minDistance,
                                             float maxDistance, float volume,
                                             std::shared_ptr<const engine::AudioClip> audioClip, bool loop,
                                             bool playNow, bool destroyAfterFinished);
  // The same, routed to the mixer group `audioMixer` when one is named.
  static engine::AudioSource* NewAudioSource(const std::string& audioMixer, engine::GameObject& go,
                                             const std::string& audioName, float minDistance, float maxDistance,
                                             float volume, std::shared_ptr<const engine::AudioClip> audioClip,
                                             bool loop, bool playNow, bool destroyAfterFinished);
  static void NewHighPassFilter(engine::AudioSource* source, float freq, int level);
  static void NewLowPassFilter(engine::AudioSource* source, float freq);
};

}  // namespace game
