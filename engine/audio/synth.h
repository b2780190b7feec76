#pragma once
// A small synthesiser for the game's sounds, generated from code instead of sample files.
// Every generator is a pure function: the same arguments give the same samples, so a sound
// built on two peers, or in two runs, is identical. Results are peak-normalised.
#include <cstdint>
#include <string>

#include "engine/audio/audio_clip.h"

namespace engine::synth {

inline constexpr int kRate = AudioClip::kDefaultSampleRate;

enum class Waveform { Sine, Square, Saw, Triangle };

// A steady tone with 5 ms ramps at both ends (no clicks); interface beeps and test signals.
AudioClip Tone(std::string name, float frequencyHz, float seconds, Waveform wave = Waveform::Sine,
               float amplitude = 0.5f, int sampleRate = kRate);

// White noise; with `decaySeconds` > 0 it dies away exponentially with that time constant.
AudioClip NoiseBurst(std::string name, float seconds, std::uint64_t seed, float decaySeconds = 0,
                     float amplitude = 0.5f, int sampleRate = kRate);

struct GunShotParams {
  float seconds = 0.45f;
  float bodyHz = 120;  // pitch of the report's thump; rifles lower, pistols higher
  float crackCutoffHz = 7000;  // brightness of the first crack
  float tailSeconds = 0.12f;  // time constant of the rumble that follows
  std::uint64_t seed = 1;
};
AudioClip GunShot(std::string name, const GunShotParams& params = {}, int sampleRate = kRate);

// Two short metallic clicks 70 ms apart (a magazine or a bolt).
AudioClip ReloadClick(std::string name, std::uint64_t seed = 1, int sampleRate = kRate);

enum class Surface { Concrete, Wood, Metal };
AudioClip Footstep(std::string name, Surface surface, std::uint64_t seed = 1, int sampleRate = kRate);

// A small bell struck twice, the second note a major third above the first (a till's ring).
inline constexpr float kChimeSeconds = 0.6f;
AudioClip Chime(std::string name, float baseHz = 1320, std::uint64_t seed = 1, int sampleRate = kRate);

// A dull body hit.
AudioClip Hit(std::string name, std::uint64_t seed = 1, int sampleRate = kRate);

}  // namespace engine::synth
