#pragma once
// Sounds described as data, so that a designer changes a gun's report without compiling:
//
//   {"name": "rifle_shot", "kind": "gunshot", "seconds": 0.45, "bodyHz": 110, "seed": 3}
//
// Kinds and their fields (all optional but "name" and "kind"; defaults as in synth.h):
//   "tone"      frequency, seconds, waveform ("sine", "square", "saw", "triangle"), amplitude
//   "noise"     seconds, decaySeconds, amplitude, seed
//   "gunshot"   seconds, bodyHz, crackHz, tailSeconds, seed
//   "reload"    seed
//   "footstep"  surface ("concrete", "wood", "metal"), seed
//   "hit"       seed
//   "silence"   seconds
// Anything malformed is refused with a message that names the sound and the field.
#include <optional>
#include <string>

#include "engine/audio/audio_clip.h"

namespace engine {

class Data;

namespace synth {

[[nodiscard]] std::optional<AudioClip> SoundFromData(const Data& data, std::string* error = nullptr);

}  // namespace synth
}  // namespace engine
