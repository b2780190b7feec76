// A clip played by an audio source reaches the SDL audio device: with SDL's disk driver the
// device's output is a file of 48 kHz stereo float samples, which must hold the tone.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/headless_audio_backend.h"
#include "engine/audio/synth.h"
#include "engine/core/engine.h"
#include "platform/sdl/sdl_audio_backend.h"

namespace {

namespace fs = std::filesystem;

TEST(AudioDevice, PlayedClipReachesTheDeviceOutput) {
  const fs::path file = fs::temp_directory_path() / ("skarnhold-audio-" + std::to_string(getpid()) + ".raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
  {
    engine::Engine engine(engine::EngineOptions{.echoLog = false});
    std::string error;
    auto backend = platform::SdlAudioBackend::Open(&error);
    ASSERT_NE(backend, nullptr) << error;
    engine.Emplace<engine::AudioSystem>().SetBackend(std::move(backend));
    engine.CreateObject("Ears")->AddComponent<engine::AudioListener>();
    auto* source = engine.CreateObject("Beeper")->AddComponent<engine::AudioSource>();
    source->clip = std::make_shared<const engine::AudioClip>(engine::synth::Tone("beep", 440, 0.6f));
    source->Play();
    // Real time, so the device takes the samples as fast as they come.
    for (int frame = 0; frame < 60; ++frame) {
      engine.Step(1.0 / 60);
      std::this_thread::sleep_for(std::chrono::microseconds(16667));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the queue drains
    engine.Get<engine::AudioSystem>().SetBackend(std::make_unique<engine::HeadlessAudioBackend>());
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);

  std::ifstream in(file, std::ios::binary);
  std::vector<float> samples;
  float s = 0;
  while (in.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
  fs::remove(file);
  ASSERT_GT(samples.size(), 48000u / 4) << "less than an eighth of a second reached the device";
  // The left channel: loud enough, and crossing zero as often as a 440 Hz tone does.
  double energy = 0;
  int crossings = 0, sounding = 0;
  for (std::size_t i = 0; i + 2 < samples.size(); i += 2) {
    energy += samples[i] * samples[i];
    if (std::abs(samples[i]) > 0.01f) ++sounding;
    if ((samples[i] < 0) != (samples[i + 2] < 0) && std::abs(samples[i]) + std::abs(samples[i + 2]) > 0.01f)
      ++crossings;
  }
  const double rms = std::sqrt(energy / static_cast<double>(samples.size() / 2));
  EXPECT_GT(rms, 0.02);
  ASSERT_GT(sounding, 4800) << "under 0.1 s of sound";
  const double seconds = sounding / 48000.0;
  EXPECT_NEAR(crossings / 2.0 / seconds, 440.0, 40.0);
}

}  // namespace
