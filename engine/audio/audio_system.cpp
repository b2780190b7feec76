/*
 * Turns the registered sources into one flat list of voices per frame and gives it to the backend
 * as an AudioFrame. Update picks the listener, then takes the sources in order: it works out
 * Doppler and gains, collects filters, adds the voices at their present positions and only then
 * moves them on. Stop events go out during that loop, so they reach the backend before the frame
 * does. The scratch vectors back the frame's spans and must stay unchanged until OnFrame returns.
 * Registration keeps slots and flags inside the components, which lets registering or
 * unregistering twice do no harm.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_filters.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/headless_audio_backend.h"
#include "engine/audio/spatial.h"
#include "engine/core/engine.h"

namespace engine {
namespace {

// Moves a voice on by `deltaTime` at `pitch`; true when a clip that does not loop has ended.
bool AdvanceVoice(double& position, const AudioClip& clip, float pitch, bool loop, float deltaTime) {
  const double length = clip.Length();
  position += static_cast<double>(pitch) * deltaTime;
  if (loop) {
    // Floor wraps in both directions: in a 2 s clip, 2.5 becomes 0.5 and, playing backwards, -0.5
    // becomes 1.5. An empty clip would divide by zero, so its position is pinned to 0.
    position = length > 0 ? position - std::floor(position / length) * length : 0.0;
    return false;
  }
  // Within half a sample of the end there is nothing left to hear.
  const double slack = 0.5 / clip.SampleRate();
  // The sign of the pitch decides which end counts, so a forward voice at position 0 is not taken
  // for a finished backward one. At pitch 0 neither test holds and the voice stays where it is.
  return (pitch > 0 && position >= length - slack) || (pitch < 0 && position <= slack);
}

// Velocity from the position a frame ago (none for the first frame seen), and remembers `now`.
Vec3 Velocity(Vec3& last, bool tracked, Vec3 now, float deltaTime) {
  // With no time passed the velocity is zero instead of a division by zero.
  const Vec3 v = tracked && deltaTime > 0 ? (now - last) / deltaTime : Vec3(0, 0, 0);
  last = now;
  return v;
}

// Appends the active filters in component order, which is the order the mixer runs them in. It
// adds to `out` without clearing it, since all sources of a frame share one list.
void CollectFilters(const GameObject& object, std::vector<AudioFilterSettings>& out) {
  for (const auto& c : object.Components()) {
    if (!c->IsActiveAndEnabled()) continue;
    if (const auto* low = dynamic_cast<const AudioLowPassFilter*>(c.get())) {
      out.push_back({AudioFilterSettings::Kind::LowPass, low->cutoffFrequency, low->lowpassResonanceQ});
    } else if (const auto* high = dynamic_cast<const AudioHighPassFilter*>(c.get())) {
      out.push_back({AudioFilterSettings::Kind::HighPass, high->cutoffFrequency, high->highpassResonanceQ});
    }
  }
}

}  // namespace

void RegisterAudioComponents(ComponentTypes& types) {
  types.Register<AudioSource>();
  types.Register<AudioListener>();
  types.Register<AudioLowPassFilter>();
  types.Register<AudioHighPassFilter>();
}

void AudioClipLibrary::Add(std::shared_ptr<const AudioClip> clip) {
  if (clip == nullptr) return;
  const std::string name = clip->Name();
  // Replacing a clip drops just the library's reference; a source still playing the old one holds
  // its own.
  clips_[name] = std::move(clip);
}

std::shared_ptr<const AudioClip> AudioClipLibrary::Add(AudioClip clip) {
  auto shared = std::make_shared<const AudioClip>(std::move(clip));
  Add(shared);
  return shared;
}

// The map's transparent comparator (std::less<>) lets a string_view be looked up without building
// a std::string.
std::shared_ptr<const AudioClip> AudioClipLibrary::Find(std::string_view name) const {
  const auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second;
}

AudioSystem::AudioSystem(Engine& engine) : engine_(engine) {
  auto headless = std::make_unique<HeadlessAudioBackend>();
  // A second, non-owning pointer to the same backend, taken before ownership moves into backend_.
  headless_ = headless.get();
  backend_ = std::move(headless);
}

AudioSystem::~AudioSystem() {
  // Components outlive modules only in odd teardown orders; they must not call back.
  for (AudioSource* s : sources_) s->systemSlot_ = -1;
  for (AudioListener* l : listeners_) l->registered_ = false;
}

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  if (backend == nullptr) return;
  // Must change together with backend_: the assignment below destroys the old backend, and
  // headless_ would otherwise still point at it.
  headless_ = dynamic_cast<HeadlessAudioBackend*>(backend.get());
  backend_ = std::move(backend);
}

void AudioSystem::Register(AudioSource& source) {
  if (source.systemSlot_ >= 0) return;
  // The slot is the source's index in sources_, and -1 means not registered. Unregister relies on
  // it to find the entry without a search.
  source.systemSlot_ = static_cast<int>(sources_.size());
  sources_.push_back(&source);
}

void AudioSystem::Unregister(AudioSource& source) {
  const int slot = source.systemSlot_;
  if (slot < 0) return;
  // Keeps the order, so that voices and events come in the order the sources became active.
  sources_.erase(sources_.begin() + slot);
  // Later sources have moved down by one, so their slots must follow: after slot 1 of four is
  // erased, the sources at 2 and 3 become 1 and 2.
  for (std::size_t i = static_cast<std::size_t>(slot); i < sources_.size(); ++i)
    sources_[i]->systemSlot_ = static_cast<int>(i);
  source.systemSlot_ = -1;
}

void AudioSystem::Register(AudioListener& listener) {
  if (listener.registered_) return;
  listener.registered_ = true;
  listeners_.push_back(&listener);
}

void AudioSystem::Unregister(AudioListener& listener) {
  if (!listener.registered_) return;
  listener.registered_ = false;
  // When the front listener goes, the next one in order of activation becomes the active one.
  std::erase(listeners_, &listener);
}

// Keeps a count per object and removes the entry once it reaches zero, so being in filtered_ at
// all means having an active filter; HasFilters depends on that. Two filters switched on give 2,
// and switching both off erases the entry. A decrease for an unknown object is ignored.
void AudioSystem::CountFilter(SlotId object, int delta) {
  for (auto it = filtered_.begin(); it != filtered_.end(); ++it) {
    if (it->first != object) continue;
    it->second += delta;
    if (it->second <= 0) filtered_.erase(it);
    return;
  }
  if (delta > 0) filtered_.emplace_back(object, delta);
}

bool AudioSystem::HasFilters(SlotId object) const {
  return std::any_of(filtered_.begin(), filtered_.end(), [&](const auto& f) { return f.first == object; });
}

// Copies the names into the event, so it stays valid after the source or clip is gone. The volume
// is passed in because a one-shot's differs from the source's own; a null clip gives an empty
// name.
void AudioSystem::Emit(AudioEvent::Kind kind, const AudioSource& source, const AudioClip* clip, float volume,
                       bool oneShot) {
  AudioEvent e;
  e.kind = kind;
  e.time = engine_.GetTime().time;
  e.object = source.Object().Name();
  e.clip = clip != nullptr ? clip->Name() : std::string();
  e.volume = volume;
  e.pitch = source.pitch;
  e.oneShot = oneShot;
  backend_->OnEvent(e);
}

void AudioSystem::OnLateUpdate() { Update(engine_.GetTime().deltaTime); }

void AudioSystem::Update(float deltaTime) {
  // A negative, NaN or infinite step counts as 0: positions hold still and velocities are zero,
  // but the backend still gets its frame.
  const float dt = std::isfinite(deltaTime) && deltaTime > 0 ? deltaTime : 0.0f;
  voices_.clear();
  filters_.clear();
  filterRanges_.clear();

  AudioListener* listener = ActiveListener();
  audio::SpatialInput in;
  Vec3 listenerVelocity(0, 0, 0);
  if (listener != nullptr) {
    in.listenerPosition = listener->GetTransform().Position();
    in.listenerRight = listener->GetTransform().Right();
    // Velocity also overwrites the remembered position, so it may run just once per frame for a
    // listener or source.
    listenerVelocity = Velocity(listener->lastPosition_, listener->tracked_, in.listenerPosition, dt);
  }
  // Clearing the flag on the others means that a listener taking over later starts with zero
  // velocity, not with a jump from a stale position.
  for (AudioListener* l : listeners_) l->tracked_ = l == listener;

  for (AudioSource* s : sources_) {
    if (s->paused_ || (!s->playing_ && s->oneShots_.empty())) {
      // A source that resumes after being moved while silent gets zero velocity in its first
      // frame, which avoids a false Doppler jump.
      s->tracked_ = false;
      continue;
    }
    const float pitch = std::isfinite(s->pitch) ? s->pitch : 0.0f;
    in.sourcePosition = s->GetTransform().Position();
    const Vec3 sourceVelocity = Velocity(s->lastPosition_, s->tracked_, in.sourcePosition, dt);
    s->tracked_ = true;
    float doppler = 1;
    if (listener != nullptr) {
      const float blend = std::isfinite(s->spatialBlend) ? std::clamp(s->spatialBlend, 0.0f, 1.0f) : 0.0f;
      const float f = audio::DopplerFactor(in.sourcePosition, sourceVelocity, in.listenerPosition, listenerVelocity,
                                           s->dopplerLevel);
      // Fades the shift in with the spatial blend: a factor of 1.2 at blend 0.5 gives 1.1, and at
      // blend 0 it stays 1.
      doppler = 1.0f + (f - 1.0f) * blend;
    }
    in.volume = s->volume;
    in.spatialBlend = s->spatialBlend;
    in.minDistance = s->minDistance;
    in.maxDistance = s->maxDistance;
    audio::SpatialGain gain = audio::ComputeSpatialGain(in);
    // Silence changes the gains alone. The voices are still listed and advanced, so an unmuted
    // source is heard from where it would have been by then.
    if (listener == nullptr || s->mute) gain.gain = gain.left = gain.right = 0;
    // Kept as an index, because filters_ may reallocate while later sources add to it. The voices
    // of one source share this range.
    const std::size_t firstFilter = filters_.size();
    if (HasFilters(s->Object().Id())) CollectFilters(s->Object(), filters_);
    const std::size_t filterCount = filters_.size() - firstFilter;

    // The source volume already went into ComputeSpatialGain through `in`, so the gains are
    // multiplied here by the voice's own scale alone. Each call adds one entry to voices_ and one
    // to filterRanges_, which keeps their indices matched for the span loop below.
    auto addVoice = [&](const AudioSource::Voice& v, bool oneShot, bool loop) {
      AudioVoice voice;
      voice.id = v.id;
      voice.source = s->Id();
      voice.objectName = s->Object().Name();
      voice.clip = v.clip.get();
      voice.position = v.position;
      voice.pitch = pitch;
      voice.doppler = doppler;
      voice.volume = s->volume * v.volumeScale;
      voice.gain = gain.gain * v.volumeScale;
      voice.pan = gain.pan;
      voice.left = gain.left * v.volumeScale;
      voice.right = gain.right * v.volumeScale;
      voice.loop = loop;
      voice.oneShot = oneShot;
      voice.mixerGroup = s->outputAudioMixerGroup;
      voices_.push_back(voice);
      filterRanges_.emplace_back(firstFilter, filterCount);
    };

    // Each voice is handed on with the position its frame starts from, then moved on; one that
    // ends here is still mixed up to its end.
    if (s->playing_) {
      addVoice(s->main_, false, s->loop);
      // Doppler is left out of the position on purpose of timing: it follows pitch alone, while
      // the mixer reads at the shifted rate and resynchronises if the two drift too far apart.
      if (AdvanceVoice(s->main_.position, *s->main_.clip, pitch, s->loop, dt)) {
        s->playing_ = false;
        // Rewinds to the start whichever end was reached.
        s->main_.position = 0;
        Emit(AudioEvent::Kind::Stop, *s, s->main_.clip.get(), s->volume, false);
      }
    }
    // Erasing slides the next one-shot into index i, so i moves on only when nothing was erased.
    for (std::size_t i = 0; i < s->oneShots_.size();) {
      AudioSource::Voice& v = s->oneShots_[i];
      addVoice(v, true, false);
      if (AdvanceVoice(v.position, *v.clip, pitch, false, dt)) {
        Emit(AudioEvent::Kind::Stop, *s, v.clip.get(), s->volume * v.volumeScale, true);
        finished_.push_back(std::move(v.clip));  // its voice is still in this frame's list
        s->oneShots_.erase(s->oneShots_.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
  }

  // The filter list has stopped growing: point each voice at its source's filters.
  for (std::size_t i = 0; i < voices_.size(); ++i)
    voices_[i].filters =
        std::span<const AudioFilterSettings>(filters_.data() + filterRanges_[i].first, filterRanges_[i].second);
  AudioFrame frame;
  frame.time = engine_.GetTime().time;
  frame.deltaTime = dt;
  frame.voices = voices_;
  backend_->OnFrame(frame);
  // Voices carry raw clip pointers, and finished_ may hold the last reference to a clip, so it is
  // released only after the backend has returned.
  finished_.clear();
}

}  // namespace engine
