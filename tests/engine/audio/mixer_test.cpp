#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "band_energy.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/software_mixer.h"
#include "engine/audio/synth.h"

namespace engine {
namespace {

constexpr int kRate = 48000;

AudioVoice PlainVoice(const AudioClip& clip, std::uint64_t id) {
  AudioVoice v;
  v.id = id;
  v.clip = &clip;
  v.gain = v.left = v.right = 1;
  return v;
}

std::vector<float> Render(SoftwareMixer& mixer, std::span<const AudioVoice> voices, double seconds) {
  std::vector<float> out(2 * mixer.FramesFor(seconds));
  AudioFrame frame;
  frame.deltaTime = static_cast<float>(seconds);
  frame.voices = voices;
  mixer.Render(frame, out);
  return out;
}

double BandEnergy(const std::vector<float>& stereo, double lo, double hi) {
  return audio_test::BandEnergy(stereo, kRate, lo, hi);
}

TEST(SoftwareMixer, FiltersTakeEnergyOutOfTheirStopBand) {
  const AudioClip noise = synth::NoiseBurst("noise", 0.2f, 42, 0, 0.5f, kRate);
  SoftwareMixer mixer(kRate);
  AudioVoice dry = PlainVoice(noise, 1);
  const auto reference = Render(mixer, std::span(&dry, 1), 0.2);

  const AudioFilterSettings lowPass{AudioFilterSettings::Kind::LowPass, 1000, 0.7071f};
  AudioVoice low = PlainVoice(noise, 2);
  low.filters = std::span(&lowPass, 1);
  const auto lowOut = Render(mixer, std::span(&low, 1), 0.2);

  const AudioFilterSettings highPass{AudioFilterSettings::Kind::HighPass, 4000, 0.7071f};
  AudioVoice high = PlainVoice(noise, 3);
  high.filters = std::span(&highPass, 1);
  const auto highOut = Render(mixer, std::span(&high, 1), 0.2);

  // Low-pass at 1 kHz: the band above 5 kHz loses more than 25 dB, the band below 300 Hz keeps
  // its energy within 1 dB.
  EXPECT_LT(BandEnergy(lowOut, 5000, 20000), BandEnergy(reference, 5000, 20000) / 300);
  EXPECT_NEAR(BandEnergy(lowOut, 20, 300) / BandEnergy(reference, 20, 300), 1.0, 0.26);
  // High-pass at 4 kHz: the reverse.
  EXPECT_LT(BandEnergy(highOut, 20, 800), BandEnergy(reference, 20, 800) / 300);
  EXPECT_NEAR(BandEnergy(highOut, 10000, 20000) / BandEnergy(reference, 10000, 20000), 1.0, 0.26);
}

TEST(SoftwareMixer, PitchResamplesAndGainsPanAndGroupVolumesApply) {
  const AudioClip tone = synth::Tone("tone", 1000, 0.5f, synth::Waveform::Sine, 0.5f, kRate);
  SoftwareMixer mixer(kRate);
  mixer.SetGroupVolume("Effects", 0.5f);
  AudioVoice v = PlainVoice(tone, 7);
  v.pitch = 2;  // an octave up: 2 kHz, and the clip runs out after 0.25 s
  v.left = 0.25f;
  v.right = 1.0f;
  v.mixerGroup = "Effects";
  const auto out = Render(mixer, std::span(&v, 1), 0.4);
  int crossings = 0;
  float peakLeft = 0, peakRight = 0;
  for (std::size_t f = 1; f < out.size() / 2; ++f) {
    if ((out[2 * f - 2] < 0) != (out[2 * f] < 0) && f < 11000) ++crossings;
    peakLeft = std::max(peakLeft, std::abs(out[2 * f]));
    peakRight = std::max(peakRight, std::abs(out[2 * f + 1]));
  }
  EXPECT_NEAR(crossings / 2.0 / (11000.0 / kRate), 2000.0, 20.0);
  EXPECT_NEAR(peakLeft, 0.5f * 0.25f * 0.5f, 2e-3f);
  EXPECT_NEAR(peakRight, 0.5f * 1.0f * 0.5f, 2e-3f);
  for (std::size_t f = 12500; f < out.size() / 2; ++f) ASSERT_EQ(out[2 * f + 1], 0.0f) << "sound after the clip ended";
}

TEST(SoftwareMixer, LoopsWrapAndContinuingVoicesKeepTheirPlace) {
  const AudioClip click = synth::Tone("short", 500, 0.01f, synth::Waveform::Square, 0.5f, kRate);
  SoftwareMixer mixer(kRate);
  AudioVoice v = PlainVoice(click, 9);
  v.loop = true;
  const auto out = Render(mixer, std::span(&v, 1), 0.05);
  // Frame 100 and frame 580 are the same place in a 480-frame loop.
  EXPECT_FLOAT_EQ(out[2 * 100], out[2 * 580]);
  EXPECT_NE(out[2 * 100], 0.0f);

  // Two renders of 0.1 s give the same samples as one of 0.2 s when positions carry on.
  const AudioClip tone = synth::Tone("tone", 300, 1.0f, synth::Waveform::Sine, 0.5f, kRate);
  SoftwareMixer a(kRate), b(kRate);
  AudioVoice whole = PlainVoice(tone, 1);
  const auto once = Render(a, std::span(&whole, 1), 0.2);
  AudioVoice part = PlainVoice(tone, 1);
  const auto first = Render(b, std::span(&part, 1), 0.1);
  part.position = 0.1;
  const auto second = Render(b, std::span(&part, 1), 0.1);
  for (std::size_t f = 0; f < 4800; f += 97) {
    ASSERT_FLOAT_EQ(first[2 * f], once[2 * f]);
    ASSERT_NEAR(second[2 * f], once[2 * (f + 4800)], 1e-5f);
  }
}

TEST(SoftwareMixer, DopplerShiftsPitchWithoutBreakingTheWave) {
  const AudioClip tone = synth::Tone("tone", 530, 2.0f, synth::Waveform::Sine, 0.5f, kRate);
  SoftwareMixer mixer(kRate);
  AudioVoice v = PlainVoice(tone, 3);
  v.doppler = 1.5f;
  std::vector<float> joined;
  for (int frame = 0; frame < 5; ++frame) {
    const auto out = Render(mixer, std::span(&v, 1), 0.02);
    joined.insert(joined.end(), out.begin(), out.end());
    v.position += 0.02;  // game time follows the pitch alone
  }
  int crossings = 0;
  float largestStep = 0;
  for (std::size_t f = 1; f < joined.size() / 2; ++f) {
    if ((joined[2 * f - 2] < 0) != (joined[2 * f] < 0)) ++crossings;
    largestStep = std::max(largestStep, std::abs(joined[2 * f] - joined[2 * f - 2]));
  }
  EXPECT_NEAR(crossings / 2.0 / 0.1, 795.0, 15.0);
  // A 795 Hz sine of amplitude 0.5 moves at most 0.052 per sample at 48 kHz: no jumps at the
  // frame joins, where a mixer restarting from the game-time position would jump.
  EXPECT_LT(largestStep, 0.057f);
}

}  // namespace
}  // namespace engine
