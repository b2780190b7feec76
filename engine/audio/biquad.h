#pragma once
// Second-order (biquad) low-pass and high-pass filters, the building block of the mixer's
// filter components.
namespace engine::audio {

struct BiquadCoefficients {
  float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;  // normalised so that a0 = 1

  // Cut-off in Hz, kept within [10 Hz, 0.49 × sampleRate]; resonance Q within [0.1, 10]
  // (0.7071 is the flattest pass band; higher values peak at the cut-off).
  static BiquadCoefficients LowPass(float cutoffHz, float q, float sampleRate);
  static BiquadCoefficients HighPass(float cutoffHz, float q, float sampleRate);
  // Gain of the filter for a sine at `frequencyHz`.
  float MagnitudeAt(float frequencyHz, float sampleRate) const;
};

// Filter memory (transposed direct form II).
struct BiquadState {
  float z1 = 0, z2 = 0;
  float Process(const BiquadCoefficients& c, float x) {
    const float y = c.b0 * x + z1;
    z1 = c.b1 * x - c.a1 * y + z2;
    z2 = c.b2 * x - c.a2 * y;
    return y;
  }
};

}  // namespace engine::audio
