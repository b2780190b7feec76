#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>

namespace engine {

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<float> samples)
    : name_(std::move(name)), sampleRate_(std::clamp(sampleRate, 1, 384000)), samples_(std::move(samples)) {
  for (float& s : samples_)
    if (!std::isfinite(s)) s = 0;
}

AudioClip AudioClip::Silence(std::string name, double seconds, int sampleRate) {
  const int rate = std::clamp(sampleRate, 1, 384000);
  const double frames = std::isfinite(seconds) && seconds > 0 ? std::round(seconds * rate) : 0.0;
  // Bounded so that a silly length cannot ask for gigabytes: an hour is plenty.
  const auto count = static_cast<std::size_t>(std::min(frames, 3600.0 * rate));
  return AudioClip(std::move(name), rate, std::vector<float>(count, 0.0f));
}

}  // namespace engine
