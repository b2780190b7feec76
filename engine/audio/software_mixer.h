#pragma once
// Renders the voices of a frame into interleaved stereo float samples: resampling by pitch,
// the voices' filters in order, the listener's channel gains (ramped over the frame, so a gain
// change does not click) and per-group volumes. The device backend plays its output.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/biquad.h"

namespace engine {

class SoftwareMixer {
 public:
  explicit SoftwareMixer(int outputRate = 48000);

  int OutputRate() const { return rate_; }
  // Output frames that `seconds` of game time take.
  std::size_t FramesFor(double seconds) const;

  // Gain of a mixer group (1 unless set); voices name their group.
  void SetGroupVolume(std::string_view group, float volume);
  float GroupVolume(std::string_view group) const;

  // Writes `out.size() / 2` stereo frames of the frame's voices. A new voice starts at its
  // position; a continuing one goes on where the last call left it (so that a Doppler shift
  // plays smoothly), unless it has drifted more than kResyncSeconds from its position. Filter
  // memory and gains carry over too.
  void Render(const AudioFrame& frame, std::span<float> out);
  static constexpr double kResyncSeconds = 0.1;

 private:
  struct FilterMemory {
    AudioFilterSettings settings;
    audio::BiquadCoefficients coefficients;
    audio::BiquadState state;
  };
  struct VoiceMemory {
    std::vector<FilterMemory> filters;
    float left = 0, right = 0;
    double read = 0;  // clip seconds where the next frame goes on
    std::uint64_t seen = 0;
  };

  int rate_;
  std::uint64_t renderCount_ = 0;
  std::unordered_map<std::uint64_t, VoiceMemory> voices_;
  std::vector<std::pair<std::string, float>> groups_;
};

}  // namespace engine
