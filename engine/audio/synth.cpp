/*
 * Builds each sound sample by sample in a float buffer and hands it over as an AudioClip. A
 * generator brings the rate into range, sizes the buffer from seconds and rate, and seeds a Noise
 * of its own if it needs randomness; as no state outlives the call, equal arguments and an equal
 * order of draws repeat the sound. The effects are sums of decaying noise and sine parts that end
 * in Finish, which sets the peak and fades the end, whereas Tone and NoiseBurst scale by their
 * amplitude argument instead.
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/audio/biquad.h"

namespace engine::synth {
namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Noise source local to one generator call (splitmix64).
class Noise {
 public:
  explicit Noise(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  float Next() {  // uniform in [-1, 1)
    // The state advances by a fixed odd step and the mixing works on a copy, so the sequence
    // depends only on the seed and the number of draws so far.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits are kept, as many as a float holds exactly. The largest, 16777215, maps to
    // just under 1, so rounding cannot reach 1.
    return static_cast<float>(z >> 40) * (2.0f / 16777216.0f) - 1.0f;
  }
  // Uniform in [lo, hi].
  float Range(float lo, float hi) { return lo + (hi - lo) * (Next() * 0.5f + 0.5f); }

 private:
  std::uint64_t state_;
};

// Zero, negative and non-finite lengths give an empty clip, and anything over 60 s is cut to 60 s,
// which bounds the allocation. At 48000 Hz, 0.45 s is 21600 frames.
std::size_t FrameCount(float seconds, int rate) {
  if (!std::isfinite(seconds) || seconds <= 0) return 0;
  return static_cast<std::size_t>(std::lround(std::min(seconds, 60.0f) * static_cast<float>(rate)));
}

int SafeRate(int rate) { return std::clamp(rate, 8000, 192000); }

// Scales the samples so that the loudest one is `peak`, and ramps the last 2 ms to silence.
void Finish(std::vector<float>& s, float peak, int rate) {
  float loudest = 0;
  for (float v : s) loudest = std::max(loudest, std::abs(v));
  // An all-zero buffer has no peak to scale to, and dividing by it would fill the samples with
  // NaN.
  if (loudest > 0) {
    const float k = peak / loudest;
    for (float& v : s) v *= k;
  }
  // At 48000 Hz this is 96 samples. The loop counts back from the end, so the last sample is
  // multiplied by 0 and the clip stops without a click; a buffer shorter than the ramp is faded
  // over its whole length.
  const std::size_t ramp = std::min<std::size_t>(s.size(), static_cast<std::size_t>(rate / 500));
  for (std::size_t i = 0; i < ramp; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(ramp);
}

// Falls to about 0.37 of its start after `tau` seconds and to about 0.05 after three times that.
float Decay(float t, float tau) { return std::exp(-t / tau); }

}  // namespace

AudioClip Tone(std::string name, float frequencyHz, float seconds, Waveform wave, float amplitude, int sampleRate) {
  const int rate = SafeRate(sampleRate);
  std::vector<float> s(FrameCount(seconds, rate));
  // Half the sample rate is the highest pitch the samples can represent; beyond it the tone would
  // fold back to a lower one.
  const float f = std::isfinite(frequencyHz) ? std::clamp(frequencyHz, 0.0f, 0.5f * static_cast<float>(rate)) : 0.0f;
  const float a = std::isfinite(amplitude) ? std::clamp(amplitude, 0.0f, 1.0f) : 0.0f;
  // 5 ms, or 240 samples at 48000 Hz. Capping it at half the buffer keeps the two fades from
  // overlapping, and a one-sample tone gets no ramp, so there is no division by zero.
  const std::size_t ramp = std::min(s.size() / 2, static_cast<std::size_t>(rate / 200));
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Phase from the sample index (not accumulated), so long tones do not drift.
    const double cycles = static_cast<double>(f) * static_cast<double>(i) / rate;
    // The whole cycles are dropped while still in double, so the float keeps its precision for the
    // fraction, which lies in [0, 1].
    const auto phase = static_cast<float>(cycles - std::floor(cycles));
    float v = 0;
    switch (wave) {
      case Waveform::Sine: v = std::sin(kTwoPi * phase); break;
      case Waveform::Square: v = phase < 0.5f ? 1.0f : -1.0f; break;
      case Waveform::Saw: v = 2.0f * phase - 1.0f; break;
      case Waveform::Triangle: v = 1.0f - 4.0f * std::abs(phase - 0.5f); break;
    }
    float env = 1;
    if (i < ramp) env = static_cast<float>(i) / static_cast<float>(ramp);
    if (s.size() - 1 - i < ramp) env = std::min(env, static_cast<float>(s.size() - 1 - i) / static_cast<float>(ramp));
    s[i] = a * env * v;
  }
  return AudioClip(std::move(name), rate, std::move(s));
}

AudioClip NoiseBurst(std::string name, float seconds, std::uint64_t seed, float decaySeconds, float amplitude,
                     int sampleRate) {
  const int rate = SafeRate(sampleRate);
  std::vector<float> s(FrameCount(seconds, rate));
  const float a = std::isfinite(amplitude) ? std::clamp(amplitude, 0.0f, 1.0f) : 0.0f;
  Noise noise(seed);
  // Without a usable time constant the burst holds its level to the end, and Decay is not called
  // with a zero `tau`.
  const bool decays = std::isfinite(decaySeconds) && decaySeconds > 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(rate);
    s[i] = a * noise.Next() * (decays ? Decay(t, decaySeconds) : 1.0f);
  }
  return AudioClip(std::move(name), rate, std::move(s));
}

AudioClip GunShot(std::string name, const GunShotParams& p, int sampleRate) {
  const int rate = SafeRate(sampleRate);
  const auto fr = static_cast<float>(rate);
  std::vector<float> s(FrameCount(p.seconds, rate));
  Noise noise(p.seed);
  using audio::BiquadCoefficients;
  using audio::BiquadState;
  const BiquadCoefficients crackHp = BiquadCoefficients::HighPass(1500, 0.7071f, fr);
  const BiquadCoefficients crackLp = BiquadCoefficients::LowPass(p.crackCutoffHz, 0.7071f, fr);
  const BiquadCoefficients tailLp = BiquadCoefficients::LowPass(700, 0.9f, fr);
  // Each filter remembers its recent samples, so the three need separate states that live across
  // the loop; sharing one would mix their histories.
  BiquadState hp, lp, tail;
  const float tailTau = std::max(p.tailSeconds, 0.01f);
  const float body = std::clamp(p.bodyHz, 20.0f, 2000.0f);
  float phase = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / fr;
    // One draw feeds both crack and rumble. A second draw here would change the sound of every
    // seed.
    const float n = noise.Next();
    const float crack = lp.Process(crackLp, hp.Process(crackHp, n)) * Decay(t, 0.009f);
    // The thump starts a little sharp and settles onto its pitch.
    phase += kTwoPi * body * (1.0f + 1.5f * Decay(t, 0.015f)) / fr;
    const float thump = std::sin(phase) * Decay(t, 0.05f);
    const float rumble = tail.Process(tailLp, n) * Decay(t, tailTau);
    // Only the proportions of these weights matter, because Finish rescales the sum.
    s[i] = 1.0f * crack + 0.8f * thump + 1.6f * rumble;
  }
  Finish(s, 0.95f, rate);
  return AudioClip(std::move(name), rate, std::move(s));
}

AudioClip ReloadClick(std::string name, std::uint64_t seed, int sampleRate) {
  const int rate = SafeRate(sampleRate);
  const auto fr = static_cast<float>(rate);
  std::vector<float> s(FrameCount(0.16f, rate));
  Noise noise(seed);
  const audio::BiquadCoefficients hpc = audio::BiquadCoefficients::HighPass(3000, 0.7071f, fr);
  audio::BiquadState hp;
  // The ring pitches are drawn before any sample noise, the first click's before the second's.
  // Changing that order changes the result for a given seed.
  const float ring[2] = {noise.Range(2200, 2600), noise.Range(2900, 3400)};
  const float starts[2] = {0.0f, 0.07f};
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / fr;
    const float n = hp.Process(hpc, noise.Next());
    float v = 0;
    for (int k = 0; k < 2; ++k) {
      const float u = t - starts[k];
      // Before its start a click must be skipped, not just faded: Decay of a negative time is
      // above 1 and would grow backwards.
      if (u < 0) continue;
      v += n * Decay(u, 0.003f) + 0.6f * std::sin(kTwoPi * ring[k] * u) * Decay(u, 0.012f);
    }
    s[i] = v;
  }
  Finish(s, 0.8f, rate);
  return AudioClip(std::move(name), rate, std::move(s));
}

AudioClip Footstep(std::string name, Surface surface, std::uint64_t seed, int sampleRate) {
  const int rate = SafeRate(sampleRate);
  const auto fr = static_cast<float>(rate);
  std::vector<float> s(FrameCount(0.2f, rate));
  Noise noise(seed);
  float cutoff = 900;
  // Zero means no ring, which is how concrete stays a dull thud while wood and metal add a sine at
  // their own pitch.
  float resonanceHz = 0;
  float ringTau = 0.03f;
  switch (surface) {
    case Surface::Concrete: cutoff = 1100; break;
    case Surface::Wood:
      cutoff = 650;
      resonanceHz = 190;
      ringTau = 0.04f;
      break;
    case Surface::Metal:
      cutoff = 2500;
      resonanceHz = 1150;
      ringTau = 0.09f;
      break;
  }
  // The variation comes from the seed, so repeating a seed repeats the step. Concrete ends up
  // between 990 and 1210 Hz.
  cutoff *= noise.Range(0.9f, 1.1f);  // no two steps alike
  const audio::BiquadCoefficients lpc = audio::BiquadCoefficients::LowPass(cutoff, 0.8f, fr);
  audio::BiquadState lp;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / fr;
    // Rises from 0 to 1 over the first 3 ms, so the step lands softly instead of clicking.
    const float attack = std::min(1.0f, t / 0.003f);
    float v = lp.Process(lpc, noise.Next()) * attack * Decay(t, 0.035f);
    if (resonanceHz > 0) v += 0.5f * std::sin(kTwoPi * resonanceHz * t) * attack * Decay(t, ringTau);
    s[i] = v;
  }
  Finish(s, 0.7f, rate);
  return AudioClip(std::move(name), rate, std::move(s));
}

AudioClip Chime(std::string name, float baseHz, std::uint64_t seed, int sampleRate) {
  const int rate = SafeRate(sampleRate);
  const auto fr = static_cast<float>(rate);
  std::vector<float> s(FrameCount(kChimeSeconds, rate));
  Noise noise(seed);
  // The upper bound follows the rate, and since SafeRate allows no less than 8000 Hz it is at
  // least 640, safely above the lower bound as std::clamp needs.
  const float base = std::isfinite(baseHz) ? std::clamp(baseHz, 100.0f, 0.08f * fr) : 1320.0f;
  // A bell's partials are not whole multiples of its pitch; the higher ones die away sooner.
  struct Partial {
    float ratio, level, tau;
  };
  constexpr Partial kPartials[] = {{1.0f, 1.0f, 0.22f}, {2.76f, 0.45f, 0.09f}, {5.4f, 0.25f, 0.04f}};
  const float notes[2][2] = {{0.0f, base}, {0.09f, base * 1.26f}};  // start, pitch
  // One factor for both notes and all partials, so the seed shifts the whole bell slightly but
  // leaves its intervals intact. At 1320 Hz the second note is about 1663 Hz before detuning.
  const float detune = noise.Range(0.995f, 1.005f);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / fr;
    float v = 0;
    for (const auto& note : notes) {
      const float u = t - note[0];
      if (u < 0) continue;
      // Drawn once per sounding note, so from 0.09 s on each sample uses two draws.
      v += 0.3f * noise.Next() * Decay(u, 0.002f);  // the hammer
      for (const Partial& p : kPartials)
        v += p.level * std::sin(kTwoPi * note[1] * detune * p.ratio * u) * Decay(u, p.tau);
    }
    s[i] = v * std::min(1.0f, t / 0.001f);
  }
  Finish(s, 0.8f, rate);
  return AudioClip(std::move(name), rate, std::move(s));
}

AudioClip Hit(std::string name, std::uint64_t seed, int sampleRate) {
  const int rate = SafeRate(sampleRate);
  const auto fr = static_cast<float>(rate);
  std::vector<float> s(FrameCount(0.25f, rate));
  Noise noise(seed);
  const audio::BiquadCoefficients lpc = audio::BiquadCoefficients::LowPass(1500, 0.7071f, fr);
  audio::BiquadState lp;
  float phase = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const float t = static_cast<float>(i) / fr;
    // The thud slides from 75 Hz towards 50 Hz; as in GunShot, the moving pitch calls for a summed
    // phase.
    phase += kTwoPi * (50.0f + 25.0f * Decay(t, 0.03f)) / fr;
    s[i] = std::sin(phase) * Decay(t, 0.07f) + 0.7f * lp.Process(lpc, noise.Next()) * Decay(t, 0.02f);
  }
  Finish(s, 0.9f, rate);
  return AudioClip(std::move(name), rate, std::move(s));
}

}  // namespace engine::synth
