/*
 * Adds a frame's voices into an interleaved stereo buffer, reading each clip at its own speed and
 * passing it through filters and gains. What makes successive calls join smoothly is the memory
 * kept per voice id: read position, last gains and filter state. A voice missing from one call
 * loses that memory and starts as new if it returns.
 */
#include "engine/audio/software_mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"

namespace engine {
namespace {

// Exact comparison is enough here: it decides whether coefficients must be computed again.
bool SameSettings(const AudioFilterSettings& a, const AudioFilterSettings& b) {
  return a.kind == b.kind && a.cutoffFrequency == b.cutoffFrequency && a.resonanceQ == b.resonanceQ;
}

audio::BiquadCoefficients CoefficientsFor(const AudioFilterSettings& s, float rate) {
  return s.kind == AudioFilterSettings::Kind::LowPass
             ? audio::BiquadCoefficients::LowPass(s.cutoffFrequency, s.resonanceQ, rate)
             : audio::BiquadCoefficients::HighPass(s.cutoffFrequency, s.resonanceQ, rate);
}

}  // namespace

SoftwareMixer::SoftwareMixer(int outputRate) : rate_(std::clamp(outputRate, 8000, 192000)) {}

std::size_t SoftwareMixer::FramesFor(double seconds) const {
  if (!std::isfinite(seconds) || seconds <= 0) return 0;
  // Limited to 10 s per call; 0.5 s at 48000 Hz gives 24000 frames.
  return static_cast<std::size_t>(std::llround(std::min(seconds, 10.0) * rate_));
}

void SoftwareMixer::SetGroupVolume(std::string_view group, float volume) {
  // A negative volume becomes silence and one that is not finite becomes 1.
  const float v = std::isfinite(volume) ? std::max(volume, 0.0f) : 1.0f;
  for (auto& [name, gain] : groups_)
    if (name == group) {
      gain = v;
      return;
    }
  groups_.emplace_back(std::string(group), v);
}

float SoftwareMixer::GroupVolume(std::string_view group) const {
  for (const auto& [name, gain] : groups_)
    if (name == group) return gain;
  return 1.0f;
}

void SoftwareMixer::Render(const AudioFrame& frame, std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0f);
  const std::size_t frames = out.size() / 2;
  // Raised before any voice is handled, so a stored `seen` is at least 1 and 0 can mark a new
  // voice.
  ++renderCount_;
  for (const AudioVoice& voice : frame.voices) {
    const AudioClip* clip = voice.clip;
    if (clip == nullptr || clip->SampleCount() == 0) continue;
    VoiceMemory& memory = voices_[voice.id];
    const bool fresh = memory.seen == 0;
    memory.seen = renderCount_;

    // A different number of filters resets the state of them all, since the old entries no longer
    // match by index.
    if (memory.filters.size() != voice.filters.size()) memory.filters.assign(voice.filters.size(), FilterMemory{});
    for (std::size_t i = 0; i < voice.filters.size(); ++i) {
      FilterMemory& f = memory.filters[i];
      // When settings change, only the coefficients are replaced; the filter state stays, so the
      // sound carries on without a restart.
      if (fresh || !SameSettings(f.settings, voice.filters[i])) {
        f.settings = voice.filters[i];
        f.coefficients = CoefficientsFor(f.settings, static_cast<float>(rate_));
      }
    }

    const float group = GroupVolume(voice.mixerGroup);
    const float targetLeft = voice.left * group;
    const float targetRight = voice.right * group;
    // A new voice begins at full target gain, keeping its attack; a continuing one ramps from
    // where the last call ended.
    const float startLeft = fresh ? targetLeft : memory.left;
    const float startRight = fresh ? targetRight : memory.right;
    memory.left = targetLeft;
    memory.right = targetRight;

    const std::vector<float>& samples = clip->Samples();
    const std::size_t count = samples.size();
    const auto length = static_cast<double>(count);
    const double seconds = static_cast<double>(count) / clip->SampleRate();
    double start = voice.position;
    if (!fresh) {
      double drift = std::abs(memory.read - voice.position);
      // In a 2 s loop, a read point of 1.98 against a position of 0.02 is 1.96 apart directly but
      // 0.04 across the loop, so playback goes on undisturbed.
      if (voice.loop) drift = std::min(drift, seconds - drift);  // across the loop point
      if (drift <= kResyncSeconds) start = memory.read;
    }
    const float pitch = std::isfinite(voice.pitch) ? voice.pitch : 0.0f;
    const float doppler = std::isfinite(voice.doppler) && voice.doppler > 0 ? voice.doppler : 1.0f;
    // Clip samples per output frame: a 22050 Hz clip at pitch 1 and 44100 Hz output moves by 0.5.
    const double step = static_cast<double>(pitch) * doppler * clip->SampleRate() / rate_;  // signed
    double pos = start * clip->SampleRate();
    if (!std::isfinite(pos)) pos = 0;
    // A voice playing backwards from the very end starts on the last sample.
    if (step < 0 && pos >= length) pos = length - 1;
    if (step >= 0 && pos < 0) pos = 0;

    for (std::size_t f = 0; f < frames; ++f) {
      if (pos >= length || pos < 0) {
        // The rest of the buffer keeps what other voices wrote.
        if (!voice.loop) break;
        pos -= std::floor(pos / length) * length;
      }
      // Wrapping a tiny negative position can round to exactly the length, so the index is held to
      // the last sample.
      const auto i = std::min(static_cast<std::size_t>(pos), count - 1);
      const auto frac = static_cast<float>(pos - static_cast<double>(i));
      // The last sample blends into the first when looping, otherwise into itself.
      const std::size_t next = i + 1 < count ? i + 1 : (voice.loop ? 0 : i);
      float x = samples[i] + (samples[next] - samples[i]) * frac;
      for (FilterMemory& filter : memory.filters) x = filter.state.Process(filter.coefficients, x);
      // Reaches exactly 1 on the last frame (0.25, 0.5, 0.75, 1 for four), where the next call's
      // ramp begins.
      const float ramp = static_cast<float>(f + 1) / static_cast<float>(frames);
      out[2 * f] += x * (startLeft + (targetLeft - startLeft) * ramp);
      out[2 * f + 1] += x * (startRight + (targetRight - startRight) * ramp);
      pos += step;
    }
    // Stored in seconds, the unit of voice.position, so the next call can compare the two.
    memory.read = pos / clip->SampleRate();
  }
  // Forgets voices not mixed in this call, which keeps the map from growing with every sound
  // played.
  std::erase_if(voices_, [this](const auto& entry) { return entry.second.seen != renderCount_; });
}

}  // namespace engine
