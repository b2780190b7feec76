/*
 * Builds sound emitters at run time: it finds or makes the holder under the given object, creates
 * an emitter there, fills in its source, and optionally starts it and schedules its removal. The
 * filter functions then add to an emitter that already exists.
 */
#include "game/combat/stc_audio_source.h"

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_filters.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"

namespace game {

engine::AudioSource* STC_AudioSource::NewAudioSource(engine::GameObject& go, const std::string& audioName,
                                                     float minDistance, float maxDistance, float volume,
                                                     std::shared_ptr<const engine::AudioClip> audioClip, bool loop,
                                                     bool playNow, bool destroyAfterFinished) {
  return NewAudioSource(std::string(), go, audioName, minDistance, maxDistance, volume, std::move(audioClip), loop,
                        playNow, destroyAfterFinished);
}

engine::AudioSource* STC_AudioSource::NewAudioSource(const std::string& audioMixer, engine::GameObject& go,
                                                     const std::string& audioName, float minDistance, float maxDistance,
                                                     float volume, std::shared_ptr<const engine::AudioClip> audioClip,
                                                     bool loop, bool playNow, bool destroyAfterFinished) {
  engine::Engine& engine = go.GetEngine();
  engine::Transform& parent = go.GetTransform();
  engine::Transform* holder = nullptr;
  // Only direct children are searched, and the search stops at the first match, so later sounds
  // share one holder.
  for (int i = 0; i < parent.ChildCount() && holder == nullptr; ++i)
    if (parent.Child(i)->Object().Name() == kHolderName) holder = parent.Child(i);
  if (holder == nullptr) holder = &engine.CreateObject(kHolderName, &parent)->GetTransform();

  engine::GameObject* emitter = engine.CreateObject(audioName, holder);
  // The pose comes from the object itself, so the sound starts there even if the holder stands
  // elsewhere.
  emitter->GetTransform().SetPositionAndRotation(parent.Position(), parent.Rotation());
  auto* source = emitter->AddComponent<engine::AudioSource>();
  source->minDistance = minDistance;
  source->maxDistance = maxDistance;
  source->volume = volume;
  // Copied rather than moved, because the clip's length is still needed below.
  source->clip = audioClip;
  source->loop = loop;
  source->dopplerLevel = 0.5f;
  // Both distances must be 0 for a flat sound; 0 and 500 is still positional.
  source->spatialBlend = (minDistance == 0 && maxDistance == 0) ? 0.0f : 1.0f;
  source->outputAudioMixerGroup = audioMixer;
  source->playOnAwake = playNow;
  if (playNow) source->Play();
  // The emitter lives for the clip's length from now, looping or not, and for 0 seconds without a
  // clip. A caller that keeps it needs a reference that can turn empty, as ReloadSound does.
  if (destroyAfterFinished) engine.Destroy(emitter, audioClip ? static_cast<float>(audioClip->Length()) : 0.0f);
  return source;
}

// A null source is ignored. The level becomes the filter's resonance.
void STC_AudioSource::NewHighPassFilter(engine::AudioSource* source, float freq, int level) {
  if (source == nullptr) return;
  auto* filter = source->Object().AddComponent<engine::AudioHighPassFilter>();
  filter->cutoffFrequency = freq;
  filter->highpassResonanceQ = static_cast<float>(level);
}

void STC_AudioSource::NewLowPassFilter(engine::AudioSource* source, float freq) {
  if (source == nullptr) return;
  source->Object().AddComponent<engine::AudioLowPassFilter>()->cutoffFrequency = freq;
}

}  // namespace game
