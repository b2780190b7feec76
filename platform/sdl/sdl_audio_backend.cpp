/*
 * Mixes each game frame's sound into a buffer and pushes it to an SDL device opened in queue mode.
 * Time drives it: the frame's delta decides how many samples are made, and the device stays paused
 * until enough frames are queued.
 */
#include "platform/sdl/sdl_audio_backend.h"

#include <SDL.h>

#include <cmath>

namespace platform {

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string* error) {
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = nullptr;  // queued, not pulled
  SDL_AudioSpec have{};
  // With no changes allowed, SDL converts from the requested format itself, so `have` need not be
  // checked.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    if (error != nullptr) *error = std::string("no audio device: ") + SDL_GetError();
    return nullptr;
  }
  return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend(device));
}

SdlAudioBackend::~SdlAudioBackend() { SDL_CloseAudioDevice(device_); }

void SdlAudioBackend::OnEvent(const engine::AudioEvent& /*event*/) {}

void SdlAudioBackend::OnFrame(const engine::AudioFrame& frame) {
  if (!std::isfinite(frame.deltaTime) || frame.deltaTime <= 0) return;
  const std::size_t frames = mixer_.FramesFor(frame.deltaTime);
  if (frames == 0) return;
  // Two floats per sample frame, cleared before mixing. A 1/60 s step at 48 kHz is about 800
  // frames, so 1600 floats.
  samples_.assign(frames * 2, 0.0f);
  mixer_.Render(frame, samples_);
  // 48000 * 2 * 4 is 384000 bytes a second, which puts the 0.25 s limit at 96000 bytes.
  const std::uint32_t bytesPerSecond = kRate * 2 * sizeof(float);
  // A game running ahead of the device (unpaced runs) drops sound rather than delaying it.
  if (SDL_GetQueuedAudioSize(device_) > static_cast<std::uint32_t>(kMaxQueuedSeconds * bytesPerSecond)) return;
  SDL_QueueAudio(device_, samples_.data(), static_cast<std::uint32_t>(samples_.size() * sizeof(float)));
  // Frames dropped above never reach this count.
  if (!started_ && ++queuedFrames_ >= kLeadFrames) {
    SDL_PauseAudioDevice(device_, 0);
    started_ = true;
  }
}

}  // namespace platform
