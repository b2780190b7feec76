/*
 * Checks the sound generators by measuring the clips they return instead of comparing them with
 * stored audio. Peak and Energy each reduce a clip to one number, the largest absolute sample and
 * the sum of squares over a time span, and the tests hold those numbers against fixed bounds or
 * against another clip. The seeded generators are called repeatedly with chosen seeds, so their
 * results can be compared sample by sample.
 */
#include "engine/audio/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::synth {
namespace {

float Peak(const AudioClip& c) {
  float p = 0;
  for (float v : c.Samples()) p = std::max(p, std::abs(v));
  return p;
}

// Times are in seconds and the span is half open: at a rate of 48000, 0.25 to 0.5 covers samples
// 12000 to 23999. The end is clamped to the clip, so a nominal length a little longer than the
// real one does not read past it, and a start beyond the end gives 0.
double Energy(const AudioClip& c, double from, double to) {
  const auto a = static_cast<std::size_t>(from * c.SampleRate());
  const auto b = std::min(c.SampleCount(), static_cast<std::size_t>(to * c.SampleRate()));
  double e = 0;
  for (std::size_t i = a; i < b; ++i) e += static_cast<double>(c.Samples()[i]) * c.Samples()[i];
  return e;
}

TEST(Synth, EverySoundIsDeterministicBoundedAndAudible) {
  struct Case {
    const char* what;
    // Lambdas without captures convert to this plain function pointer, which lets generators with
    // different parameters share one table.
    AudioClip (*make)(std::uint64_t seed);
    double seconds;
  };
  const Case cases[] = {
      {"gun shot", [](std::uint64_t s) { return GunShot("shot", GunShotParams{.seed = s}); }, 0.45},
      {"reload click", [](std::uint64_t s) { return ReloadClick("click", s); }, 0.16},
      {"concrete step", [](std::uint64_t s) { return Footstep("step", Surface::Concrete, s); }, 0.2},
      {"metal step", [](std::uint64_t s) { return Footstep("step", Surface::Metal, s); }, 0.2},
      {"hit", [](std::uint64_t s) { return Hit("hit", s); }, 0.25},
      {"chime", [](std::uint64_t s) { return Chime("till", 1320, s); }, kChimeSeconds},
      {"noise burst", [](std::uint64_t s) { return NoiseBurst("burst", 0.3f, s, 0.05f); }, 0.3},
  };
  for (const Case& c : cases) {
    const AudioClip a = c.make(7);
    const AudioClip b = c.make(7);
    const AudioClip other = c.make(8);
    EXPECT_EQ(a.Samples(), b.Samples()) << c.what;
    EXPECT_NE(a.Samples(), other.Samples()) << c.what;
    EXPECT_NEAR(a.Length(), c.seconds, 1e-3) << c.what;
    EXPECT_EQ(a.SampleRate(), kRate) << c.what;
    EXPECT_LE(Peak(a), 1.0f) << c.what;
    EXPECT_GT(Peak(a), 0.3f) << c.what;
    // Percussive: the first fifth holds more energy than the last half.
    EXPECT_GT(Energy(a, 0, c.seconds / 5), Energy(a, c.seconds / 2, c.seconds)) << c.what;
  }
}

TEST(Synth, ToneHasItsFrequencyAndNoClicksAtTheEnds) {
  const AudioClip tone = Tone("beep", 440.0f, 0.5f, Waveform::Sine, 0.5f, 48000);
  // A sine crosses zero twice per period, so 440 Hz over 0.5 s gives about 440 crossings, and 440
  // / 2 / 0.5 = 440. One crossing more or less shifts the result by 1 Hz, well inside the
  // tolerance of 4.
  int crossings = 0;
  for (std::size_t i = 1; i < tone.SampleCount(); ++i)
    if ((tone.Samples()[i - 1] < 0) != (tone.Samples()[i] < 0)) ++crossings;
  EXPECT_NEAR(crossings / 2.0 / tone.Length(), 440.0, 4.0);
  EXPECT_EQ(tone.Samples().front(), 0.0f);
  EXPECT_NEAR(tone.Samples().back(), 0.0f, 1e-6f);
  EXPECT_NEAR(Peak(tone), 0.5f, 1e-3f);

  const AudioClip square = Tone("sq", 100.0f, 0.1f, Waveform::Square, 0.25f, 48000);
  EXPECT_NEAR(square.Samples()[2400], 0.25f, 1e-6f);  // a quarter period past the ramp, high
}

TEST(Synth, SurfacesSoundDifferent) {
  // Metal rings: more energy late in the step than concrete, relative to the whole step.
  const AudioClip metal = Footstep("m", Surface::Metal, 3);
  const AudioClip concrete = Footstep("c", Surface::Concrete, 3);
  // Dividing by the energy of the whole step takes its loudness out, so only the shape of the
  // decay is compared.
  const double metalTail = Energy(metal, 0.08, 0.2) / Energy(metal, 0, 0.2);
  const double concreteTail = Energy(concrete, 0.08, 0.2) / Energy(concrete, 0, 0.2);
  EXPECT_GT(metalTail, 3 * concreteTail);
}

TEST(Synth, NonsenseArgumentsGiveEmptyOrSilentClipsNotGarbage) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(Tone("t", 440, nan).SampleCount(), 0u);
  EXPECT_EQ(NoiseBurst("n", -1, 1).SampleCount(), 0u);
  const AudioClip loud = Tone("t", nan, 0.1f, Waveform::Sine, 9.0f);
  // ASSERT stops at the first bad sample instead of reporting thousands of them.
  for (float v : loud.Samples()) ASSERT_TRUE(std::isfinite(v) && std::abs(v) <= 1.0f);
  EXPECT_EQ(AudioClip::Silence("s", 1e12, 8).SampleCount(), 3600u * 8);  // capped at an hour
  EXPECT_EQ(AudioClip("x", 44100, {nan, 0.5f}).Samples()[0], 0.0f);
}

}  // namespace
}  // namespace engine::synth
