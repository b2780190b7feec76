/*
 * Keeps the playback state of a sound source and reports each change to the audio system as an
 * event. A main voice and a list of one-shots hold their own references to their clips, so
 * assigning `clip` does not alter what is already sounding. Starting a sound requires a registered
 * source, which OnEnable and OnDisable arrange, and a clip known only by name is looked up in
 * Awake.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/reflect.h"

namespace engine {

// Voices, flags and systemSlot_ keep their defaults: with a copied slot, the copy's destructor
// would unregister a source that was never registered. The pending name is copied so that the
// copy's own Awake can resolve it.
AudioSource::AudioSource(const AudioSource& other)
    : Behaviour<AudioSource>(other),
      clip(other.clip),
      volume(other.volume),
      pitch(other.pitch),
      minDistance(other.minDistance),
      maxDistance(other.maxDistance),
      spatialBlend(other.spatialBlend),
      dopplerLevel(other.dopplerLevel),
      loop(other.loop),
      playOnAwake(other.playOnAwake),
      mute(other.mute),
      outputAudioMixerGroup(other.outputAudioMixerGroup),
      pendingClip_(other.pendingClip_) {}

AudioSource::~AudioSource() {
  if (systemSlot_ >= 0) GetEngine().Get<AudioSystem>().Unregister(*this);
}

bool AudioSource::CanPlay() {
  if (systemSlot_ >= 0) return true;
  if (!warnedInactive_) {
    warnedInactive_ = true;
    GetEngine().GetLog().Warning("AudioSource on \"" + Object().Name() + "\" is not active: it plays nothing");
  }
  return false;
}

void AudioSource::Play() {
  if (clip == nullptr || !CanPlay()) return;
  AudioSystem& system = GetEngine().Get<AudioSystem>();
  // Names main_.clip, because `clip` may have been reassigned since the voice started.
  if (playing_) system.Emit(AudioEvent::Kind::Stop, *this, main_.clip.get(), volume, false);
  main_ = Voice{system.NextVoiceId(), clip, pitch < 0 ? clip->Length() : 0.0, 1.0f};
  playing_ = true;
  paused_ = false;
  system.Emit(AudioEvent::Kind::Play, *this, clip.get(), volume, false);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShotClip, float volumeScale) {
  if (oneShotClip == nullptr || !CanPlay()) return;
  AudioSystem& system = GetEngine().Get<AudioSystem>();
  // Negative and non-finite scales become 0; the one-shot still starts, silently, with its event.
  const float scale = std::isfinite(volumeScale) ? std::max(volumeScale, 0.0f) : 0.0f;
  const double start = pitch < 0 ? oneShotClip->Length() : 0.0;
  // Taken before the move below empties oneShotClip.
  const AudioClip* raw = oneShotClip.get();
  oneShots_.push_back(Voice{system.NextVoiceId(), std::move(oneShotClip), start, scale});
  system.Emit(AudioEvent::Kind::Play, *this, raw, volume * scale, true);
}

void AudioSource::Stop() {
  if (!playing_ && oneShots_.empty()) return;
  AudioSystem& system = GetEngine().Get<AudioSystem>();
  if (playing_) system.Emit(AudioEvent::Kind::Stop, *this, main_.clip.get(), volume, false);
  for (const Voice& v : oneShots_)
    system.Emit(AudioEvent::Kind::Stop, *this, v.clip.get(), volume * v.volumeScale, true);
  // Cleared only after the events, which read their clips from these voices.
  oneShots_.clear();
  playing_ = false;
  paused_ = false;
  main_.position = 0;
}

void AudioSource::Pause() {
  if (paused_ || (!playing_ && oneShots_.empty())) return;
  paused_ = true;
  // One event stands for the whole source: it names the main clip if that plays, otherwise the
  // oldest one-shot, with the one-shot flag set to match.
  const AudioClip* c = playing_ ? main_.clip.get() : oneShots_.front().clip.get();
  GetEngine().Get<AudioSystem>().Emit(AudioEvent::Kind::Pause, *this, c, volume, !playing_);
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  // With nothing left to resume, the pause is lifted without an event.
  if (!playing_ && oneShots_.empty()) return;
  const AudioClip* c = playing_ ? main_.clip.get() : oneShots_.front().clip.get();
  GetEngine().Get<AudioSystem>().Emit(AudioEvent::Kind::Resume, *this, c, volume, !playing_);
}

void AudioSource::SetPlaybackTime(double seconds) {
  if (!std::isfinite(seconds)) return;
  // The voice's own clip sets the range, even after Stop; `clip` serves only before a first Play.
  const double length = main_.clip != nullptr ? main_.clip->Length() : (clip != nullptr ? clip->Length() : 0.0);
  main_.position = std::clamp(seconds, 0.0, length);
}

void AudioSource::Awake() {
  if (pendingClip_.empty()) return;
  if (auto found = GetEngine().Get<AudioSystem>().Clips().Find(pendingClip_)) {
    clip = std::move(found);
  } else {
    GetEngine().GetLog().Error("AudioSource on \"" + Object().Name() + "\": no clip named \"" + pendingClip_ + "\"");
  }
  // Forgotten whether found or not; after a failed lookup `clip` stays as it was.
  pendingClip_.clear();
}

void AudioSource::OnEnable() {
  // Must precede Play, which refuses while systemSlot_ is negative.
  GetEngine().Get<AudioSystem>().Register(*this);
  if (playOnAwake && clip != nullptr) Play();
}

void AudioSource::OnDisable() {
  // Stops first, so that the stop events go out while the source is still registered.
  Stop();
  GetEngine().Get<AudioSystem>().Unregister(*this);
}

void AudioSource::Reflect(Reflector& r) {
  std::string name = !pendingClip_.empty() ? pendingClip_ : (clip != nullptr ? clip->Name() : std::string());
  const std::string before = name;
  r.Field("clip", name);
  // An unchanged name leaves the clip pointer alone, which also preserves a clip that was assigned
  // directly. A new name waits for Awake, while an empty one drops the clip at once.
  if (name != before) {
    pendingClip_ = name;
    if (name.empty()) clip = nullptr;
  }
  r.Field("volume", volume);
  r.Field("pitch", pitch);
  r.Field("minDistance", minDistance);
  r.Field("maxDistance", maxDistance);
  r.Field("spatialBlend", spatialBlend);
  r.Field("dopplerLevel", dopplerLevel);
  r.Field("loop", loop);
  r.Field("playOnAwake", playOnAwake);
  r.Field("mute", mute);
  r.Field("outputAudioMixerGroup", outputAudioMixerGroup);
}

}  // namespace engine
