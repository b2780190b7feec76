#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/audio/biquad.h"

namespace engine::audio {
namespace {

constexpr float kRate = 48000;

// Steady-state amplitude of a sine after the filter (the first half lets the filter settle).
float MeasuredGain(const BiquadCoefficients& c, float frequency) {
  BiquadState s;
  const int n = 9600;
  float peak = 0;
  for (int i = 0; i < n; ++i) {
    const float x = std::sin(2.0f * std::numbers::pi_v<float> * frequency * static_cast<float>(i) / kRate);
    const float y = s.Process(c, x);
    if (i > n / 2) peak = std::max(peak, std::abs(y));
  }
  return peak;
}

TEST(Biquad, LowAndHighPassKeepTheirBandAndCutTheOther) {
  const BiquadCoefficients low = BiquadCoefficients::LowPass(1000, 0.7071f, kRate);
  const BiquadCoefficients high = BiquadCoefficients::HighPass(1000, 0.7071f, kRate);
  struct Case {
    const char* what;
    const BiquadCoefficients& c;
    float frequency;
    float lo, hi;
  };
  const Case cases[] = {
      {"low-pass, pass band", low, 100, 0.99f, 1.01f},
      {"low-pass, at the cut-off (-3 dB)", low, 1000, 0.69f, 0.72f},
      {"low-pass, two decades up", low, 10000, 0.0f, 0.012f},
      {"high-pass, pass band", high, 10000, 0.99f, 1.01f},
      {"high-pass, at the cut-off (-3 dB)", high, 1000, 0.69f, 0.72f},
      {"high-pass, a decade down", high, 100, 0.0f, 0.012f},
  };
  for (const Case& c : cases) {
    const float analytic = c.c.MagnitudeAt(c.frequency, kRate);
    EXPECT_GE(analytic, c.lo) << c.what;
    EXPECT_LE(analytic, c.hi) << c.what;
    // The running filter does what its coefficients promise.
    EXPECT_NEAR(MeasuredGain(c.c, c.frequency), analytic, 0.01f) << c.what;
  }
}

TEST(Biquad, ResonancePeaksAtTheCutOffAndBadSettingsStayStable) {
  const float flat = BiquadCoefficients::HighPass(2000, 0.7071f, kRate).MagnitudeAt(2000, kRate);
  const float resonant = BiquadCoefficients::HighPass(2000, 4.0f, kRate).MagnitudeAt(2000, kRate);
  EXPECT_NEAR(resonant, 4.0f, 0.05f);  // a biquad's gain at its cut-off equals Q
  EXPECT_LT(flat, 0.75f);

  // Q 0, a cut-off above Nyquist, NaN: clamped into range, never NaN or a runaway filter.
  for (const BiquadCoefficients& c :
       {BiquadCoefficients::HighPass(500, 0.0f, kRate), BiquadCoefficients::LowPass(1e9f, 1.0f, kRate),
        BiquadCoefficients::LowPass(std::nanf(""), std::nanf(""), kRate)}) {
    BiquadState s;
    float y = 0;
    for (int i = 0; i < 48000; ++i) y = s.Process(c, (i % 100) < 50 ? 1.0f : -1.0f);
    EXPECT_TRUE(std::isfinite(y));
    EXPECT_LT(std::abs(y), 20.0f);
  }
}

}  // namespace
}  // namespace engine::audio
