#pragma once
// The engine's software mixer feeding an SDL audio device: each frame's voices mixed into
// 48 kHz stereo float samples and queued. The device starts once a few frames are queued, so it
// does not fill the first gaps with silence, and the queue is kept short, so sound stays in
// step with the game.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/software_mixer.h"

namespace platform {

class SdlAudioBackend : public engine::AudioBackend {
 public:
  // SDL's audio must be initialised. Nothing (and why) when no device opens.
  static std::unique_ptr<SdlAudioBackend> Open(std::string* error);
  ~SdlAudioBackend() override;

  void OnEvent(const engine::AudioEvent& event) override;
  void OnFrame(const engine::AudioFrame& frame) override;

  static constexpr int kRate = 48000;
  static constexpr int kLeadFrames = 3;  // game frames queued before the device starts
  static constexpr double kMaxQueuedSeconds = 0.25;

 private:
  explicit SdlAudioBackend(std::uint32_t device) : device_(device) {}
  std::uint32_t device_;
  engine::SoftwareMixer mixer_{kRate};
  std::vector<float> samples_;
  int queuedFrames_ = 0;
  bool started_ = false;
};

}  // namespace platform
