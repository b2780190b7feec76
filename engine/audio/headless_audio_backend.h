#pragma once
// The backend of tests, bots and servers: it plays nothing, and keeps what a device would have
// played: every play, stop, pause and resume event, and the voices of the last frame with their
// gains. On request it also renders the frames through the software mixer into a recording.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace engine {

class SoftwareMixer;

class HeadlessAudioBackend : public AudioBackend {
 public:
  // What one voice did in the last frame.
  struct VoiceState {
    SlotId source;
    std::string object;
    std::string clip;
    double position = 0;
    float volume = 1, pitch = 1, doppler = 1, gain = 0, pan = 0, left = 0, right = 0;
    bool loop = false;
    bool oneShot = false;
    std::size_t filterCount = 0;
    std::string mixerGroup;
  };

  HeadlessAudioBackend();
  ~HeadlessAudioBackend() override;

  void OnEvent(const AudioEvent& event) override;
  void OnFrame(const AudioFrame& frame) override;

  // The newest events, oldest first; beyond the limit the oldest are dropped (and counted).
  const std::deque<AudioEvent>& Events() const { return events_; }
  std::vector<AudioEvent> EventsFor(std::string_view object) const;
  // Events of a kind, for one clip or (empty name) for all.
  std::size_t Count(AudioEvent::Kind kind, std::string_view clip = {}) const;
  void ClearEvents() { events_.clear(); }
  void SetEventLimit(std::size_t limit);
  std::uint64_t DroppedEvents() const { return dropped_; }

  const std::vector<VoiceState>& Voices() const { return voices_; }
  const VoiceState* FindVoice(std::string_view object) const;
  std::int64_t FrameCount() const { return frames_; }

  // From now on every frame is mixed and appended to the recording (interleaved stereo at
  // `outputRate`), up to `maxSeconds`.
  void StartRecording(int outputRate = 48000, double maxSeconds = 30);
  const std::vector<float>& Recording() const { return recording_; }
  SoftwareMixer* Mixer() { return mixer_.get(); }

 private:
  std::deque<AudioEvent> events_;
  std::size_t eventLimit_ = 100000;
  std::uint64_t dropped_ = 0;
  std::vector<VoiceState> voices_;
  std::int64_t frames_ = 0;
  std::unique_ptr<SoftwareMixer> mixer_;
  std::vector<float> recording_;
  std::vector<float> scratch_;
  std::size_t maxRecordedFrames_ = 0;
  double frameCarry_ = 0;  // output frames owed from earlier game frames (fractions)
};

}  // namespace engine
