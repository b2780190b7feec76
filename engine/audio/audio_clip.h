#pragma once
// A sound: mono float samples at a sample rate, with a name. Clips are immutable once built and
// shared by every source that plays them.
#include <cstddef>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  static constexpr int kDefaultSampleRate = 44100;

  // A sample rate outside [1, 384000] is clamped into it; non-finite samples become silence.
  AudioClip(std::string name, int sampleRate, std::vector<float> samples);
  // `seconds` of silence (a clip whose timing matters and whose sound does not).
  static AudioClip Silence(std::string name, double seconds, int sampleRate = kDefaultSampleRate);

  const std::string& Name() const { return name_; }
  int SampleRate() const { return sampleRate_; }
  const std::vector<float>& Samples() const { return samples_; }
  std::size_t SampleCount() const { return samples_.size(); }
  // Length in seconds.
  double Length() const { return static_cast<double>(samples_.size()) / sampleRate_; }

 private:
  std::string name_;
  int sampleRate_;
  std::vector<float> samples_;
};

}  // namespace engine
