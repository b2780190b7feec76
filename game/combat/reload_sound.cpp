/*
 * Plays a weapon's reload sounds from a routine that waits, spawns an emitter and notes it in
 * emitters_, which lets Play and a deactivation cut off what still sounds.
 */
#include "game/combat/reload_sound.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "game/combat/stc_audio_source.h"

namespace game {

void ReloadSound::Reload::Reflect(engine::Reflector& r) {
  r.Field("delay", delay);
  r.Field("clip", clip);
}

// One sequence at a time: a new one ends the running one and its emitters.
void ReloadSound::Play() {
  StopRoutine(kSequence);
  OnDisable();
  StartRoutine(PlayOrdered(), std::string(kSequence));
}

engine::Routine ReloadSound::PlayOrdered() {
  // A copy, because the routine pauses inside the loop and reloadSounds may change meanwhile.
  const std::vector<Reload> sequence = reloadSounds;
  for (const Reload& entry : sequence) {
    // Delays add up: 0.5 and 0.7 start their clips at about 0.5 and 1.2 seconds.
    if (entry.delay > 0) co_await engine::WaitSeconds(entry.delay);
    auto clip = GetEngine().Get<engine::AudioSystem>().Clips().Find(entry.clip);
    engine::AudioSource* source =
        STC_AudioSource::NewAudioSource(Object(), entry.clip, 1, 500, 1, clip, false, true, true);
    // Emitters destroy themselves when their clip ends, so empty references are dropped here.
    std::erase_if(emitters_, [](const engine::ObjectRef& e) { return !e; });
    emitters_.emplace_back(&source->Object());
  }
}

void ReloadSound::OnDisable() {
  for (const engine::ObjectRef& emitter : emitters_)
    if (engine::GameObject* o = emitter.Get()) GetEngine().Destroy(o);
  emitters_.clear();
}

void ReloadSound::Reflect(engine::Reflector& r) { r.Field("reloadSounds", reloadSounds); }

}  // namespace game
