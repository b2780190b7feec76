#pragma once
// The audio module of an engine instance: the clips by name, the active sources and listeners,
// and once per frame (after the after-update callbacks, with game time) it advances every
// source, works out what the listener hears of each voice, and hands the frame to the backend.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/core/module.h"

namespace engine {

class AudioClip;
class AudioListener;
class AudioSource;
class ComponentTypes;
class Engine;
class HeadlessAudioBackend;

// Makes the audio components known to templates by their type names: "AudioSource",
// "AudioListener", "AudioLowPassFilter" and "AudioHighPassFilter".
void RegisterAudioComponents(ComponentTypes& types);

class AudioClipLibrary {
 public:
  // Replaces a clip of the same name. A null clip is ignored.
  void Add(std::shared_ptr<const AudioClip> clip);
  std::shared_ptr<const AudioClip> Add(AudioClip clip);
  std::shared_ptr<const AudioClip> Find(std::string_view name) const;
  std::size_t Count() const { return clips_.size(); }

 private:
  std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips_;
};

class AudioSystem : public Module {
 public:
  static constexpr ModuleStage kStage = ModuleStage::Audio;
  // Starts with a headless backend.
  explicit AudioSystem(Engine& engine);
  ~AudioSystem() override;

  AudioClipLibrary& Clips() { return clips_; }
  const AudioClipLibrary& Clips() const { return clips_; }

  void SetBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& Backend() { return *backend_; }
  // The backend when it is the headless one, else nullptr.
  HeadlessAudioBackend* Headless() { return headless_; }

  // Advances the sources by `deltaTime` seconds and hands the frame to the backend.
  void Update(float deltaTime);
  void OnLateUpdate() override;

  // The listener positional sound is heard from: the first one that became active.
  AudioListener* ActiveListener() const { return listeners_.empty() ? nullptr : listeners_.front(); }
  std::size_t ActiveSourceCount() const { return sources_.size(); }

 private:
  friend class AudioSource;
  friend class AudioListener;
  friend class AudioLowPassFilter;
  friend class AudioHighPassFilter;
  void CountFilter(SlotId object, int delta);
  bool HasFilters(SlotId object) const;
  void Register(AudioSource& source);
  void Unregister(AudioSource& source);
  void Register(AudioListener& listener);
  void Unregister(AudioListener& listener);
  void Emit(AudioEvent::Kind kind, const AudioSource& source, const AudioClip* clip, float volume, bool oneShot);
  std::uint64_t NextVoiceId() { return nextVoiceId_++; }

  Engine& engine_;
  AudioClipLibrary clips_;
  std::unique_ptr<AudioBackend> backend_;
  HeadlessAudioBackend* headless_ = nullptr;
  std::vector<AudioSource*> sources_;  // enabled sources on active objects
  std::vector<AudioListener*> listeners_;  // in the order they became active
  std::vector<std::pair<SlotId, int>> filtered_;  // objects with active filters, and how many
  std::uint64_t nextVoiceId_ = 1;
  // Per-frame scratch, kept to avoid allocating every frame.
  std::vector<AudioVoice> voices_;
  std::vector<AudioFilterSettings> filters_;
  std::vector<std::pair<std::size_t, std::size_t>> filterRanges_;  // per voice: first filter, count
  std::vector<std::shared_ptr<const AudioClip>> finished_;  // one-shots that ended this frame
};

}  // namespace engine
