/*
 * Computes the coefficients of second-order low-pass and high-pass filters and their gain at a
 * given frequency. Both factories take the cosine and bandwidth term from ShapeOf, which limits
 * the inputs, and then divide by a0, so that BiquadState::Process can leave a0 out.
 */
#include "engine/audio/biquad.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace engine::audio {
namespace {

struct Shape {
  float cosW;
  float alpha;
};

Shape ShapeOf(float cutoffHz, float q, float sampleRate) {
  const float rate = std::isfinite(sampleRate) && sampleRate > 20 ? sampleRate : 44100.0f;
  // The upper limit stays below half the sample rate, where the sine in alpha would fall to zero:
  // at 48000 Hz it is 23520 Hz. A cut-off that is not finite takes this limit.
  const float f = std::isfinite(cutoffHz) ? std::clamp(cutoffHz, 10.0f, 0.49f * rate) : 0.49f * rate;
  const float qq = std::isfinite(q) ? std::clamp(q, 0.1f, 10.0f) : 0.7071f;
  const float w = 2.0f * std::numbers::pi_v<float> * f / rate;
  return {std::cos(w), std::sin(w) / (2.0f * qq)};
}

BiquadCoefficients Normalised(float b0, float b1, float b2, float a0, float a1, float a2) {
  return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

}  // namespace

BiquadCoefficients BiquadCoefficients::LowPass(float cutoffHz, float q, float sampleRate) {
  const Shape s = ShapeOf(cutoffHz, q, sampleRate);
  // This scale gives a gain of 1 at 0 Hz: numerator and denominator both sum to 2 - 2cosW.
  const float b = (1.0f - s.cosW) * 0.5f;
  return Normalised(b, 2.0f * b, b, 1.0f + s.alpha, -2.0f * s.cosW, 1.0f - s.alpha);
}

BiquadCoefficients BiquadCoefficients::HighPass(float cutoffHz, float q, float sampleRate) {
  const Shape s = ShapeOf(cutoffHz, q, sampleRate);
  const float b = (1.0f + s.cosW) * 0.5f;
  return Normalised(b, -2.0f * b, b, 1.0f + s.alpha, -2.0f * s.cosW, 1.0f - s.alpha);
}

float BiquadCoefficients::MagnitudeAt(float frequencyHz, float sampleRate) const {
  const double w = 2.0 * std::numbers::pi * frequencyHz / sampleRate;
  // One sample of delay at this frequency, as a point on the unit circle.
  const std::complex<double> z1 = std::polar(1.0, -w);
  const std::complex<double> z2 = z1 * z1;
  const std::complex<double> num =
      static_cast<double>(b0) + static_cast<double>(b1) * z1 + static_cast<double>(b2) * z2;
  const std::complex<double> den = 1.0 + static_cast<double>(a1) * z1 + static_cast<double>(a2) * z2;
  return static_cast<float>(std::abs(num / den));
}

}  // namespace engine::audio
