#pragma once
// What the audio module hands on: play and stop events as they happen, and once per frame the
// voices that are sounding, with their gains for the listener. A backend plays them (a device)
// or keeps them (the headless backend of tests and servers).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/handle.h"

namespace engine {

class AudioClip;

struct AudioFilterSettings {
  enum class Kind : std::uint8_t { LowPass, HighPass };
  Kind kind = Kind::LowPass;
  float cutoffFrequency = 5000;
  float resonanceQ = 1;
};

// One sounding clip: a source's main clip, or one of its one-shots.
struct AudioVoice {
  std::uint64_t id = 0;  // new for every start, so a restarted sound starts with fresh filters
  SlotId source;
  std::string_view objectName;
  const AudioClip* clip = nullptr;
  double position = 0;  // position in the clip, in seconds, where this frame's span starts
  float pitch = 1;  // playback rate; negative plays the clip backwards from `position`
  // Extra pitch factor from the motion of source and listener. The mixer plays at
  // pitch × doppler; game-time playback (and `position`) follows the pitch alone.
  float doppler = 1;
  float volume = 1;  // the source's volume, times the one-shot's scale
  // For the listener, with mute applied: overall gain, pan and the two channel gains.
  float gain = 0;
  float pan = 0;
  float left = 0;
  float right = 0;
  bool loop = false;
  bool oneShot = false;
  std::span<const AudioFilterSettings> filters;  // in the order of the components
  std::string_view mixerGroup;
};

struct AudioFrame {
  double time = 0;  // game time at the end of the frame
  float deltaTime = 0;  // game seconds the frame covers
  std::span<const AudioVoice> voices;
};

struct AudioEvent {
  enum class Kind : std::uint8_t { Play, Stop, Pause, Resume };
  Kind kind = Kind::Play;
  double time = 0;  // game time
  std::string object;
  std::string clip;
  float volume = 1;
  float pitch = 1;
  bool oneShot = false;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void OnEvent(const AudioEvent& event) = 0;
  // The views in `frame` are valid during the call only.
  virtual void OnFrame(const AudioFrame& frame) = 0;
};

}  // namespace engine
