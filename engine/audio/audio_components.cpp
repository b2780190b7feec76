// The filter and listener components: settings, and the listener's place in the audio module.
#include "engine/audio/audio_filters.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/reflect.h"

namespace engine {

// Both filter kinds use the same key for the cutoff, while the resonance key carries the prefix of
// its kind.
void AudioLowPassFilter::Reflect(Reflector& r) {
  r.Field("cutoffFrequency", cutoffFrequency);
  r.Field("lowpassResonanceQ", lowpassResonanceQ);
}

void AudioHighPassFilter::Reflect(Reflector& r) {
  r.Field("cutoffFrequency", cutoffFrequency);
  r.Field("highpassResonanceQ", highpassResonanceQ);
}

// Both kinds count under the id of their object, so one of each adds up to 2 and disabling one
// still leaves 1. Each +1 needs its matching -1 from OnDisable.
void AudioLowPassFilter::OnEnable() { GetEngine().Get<AudioSystem>().CountFilter(Object().Id(), +1); }
void AudioLowPassFilter::OnDisable() { GetEngine().Get<AudioSystem>().CountFilter(Object().Id(), -1); }
void AudioHighPassFilter::OnEnable() { GetEngine().Get<AudioSystem>().CountFilter(Object().Id(), +1); }
void AudioHighPassFilter::OnDisable() { GetEngine().Get<AudioSystem>().CountFilter(Object().Id(), -1); }

// Covers a listener destroyed while still registered. Copies start with registered_ false, so one
// that was never enabled leaves the audio module alone.
AudioListener::~AudioListener() {
  if (registered_) GetEngine().Get<AudioSystem>().Unregister(*this);
}

void AudioListener::OnEnable() { GetEngine().Get<AudioSystem>().Register(*this); }
void AudioListener::OnDisable() { GetEngine().Get<AudioSystem>().Unregister(*this); }

}  // namespace engine
