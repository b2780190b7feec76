#pragma once
// A sound emitter on an object: its clip, how loud and how fast it plays, how it fades with
// distance, and its playback (one main clip plus any number of overlapping one-shots).
//
// Playback runs on game time: a clip that does not loop ends after its length / |pitch|
// seconds. Sources on inactive objects or disabled components are silent: Play does nothing
// there, and deactivation stops what plays.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/types.h"

namespace engine {

class AudioClip;

class AudioSource : public Behaviour<AudioSource> {
 public:
  AudioSource() = default;
  // The copy has the settings and plays nothing yet.
  AudioSource(const AudioSource& other);
  ~AudioSource() override;

  // --- settings (editor-set) ---
  std::shared_ptr<const AudioClip> clip;
  float volume = 1;
  float pitch = 1;  // playback rate; negative plays backwards
  float minDistance = 1;
  float maxDistance = 500;
  float spatialBlend = 0;  // 0 plain, 1 fully positional
  float dopplerLevel = 1;
  bool loop = false;
  bool playOnAwake = true;  // play whenever the source becomes active
  bool mute = false;  // plays on, unheard
  std::string outputAudioMixerGroup;  // empty: the main output

  // --- playback ---
  // Plays `clip` from its start (its end when the pitch is negative), restarting it if it
  // plays already. Nothing without a clip or on an inactive source.
  void Play();
  // Plays `oneShotClip` once over whatever else plays, at `volumeScale` × volume.
  void PlayOneShot(std::shared_ptr<const AudioClip> oneShotClip, float volumeScale = 1);
  // Stops the main clip and every one-shot.
  void Stop();
  void Pause();
  void UnPause();
  // The main clip plays (and is not paused).
  bool IsPlaying() const { return playing_ && !paused_; }
  bool IsPaused() const { return paused_; }
  int OneShotCount() const { return static_cast<int>(oneShots_.size()); }
  // Position of the main clip in seconds; setting it moves a playing clip (Play starts over).
  double PlaybackTime() const { return main_.position; }
  void SetPlaybackTime(double seconds);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;
  static constexpr std::string_view kTypeName = "AudioSource";
  std::string_view TypeName() const override { return kTypeName; }

 private:
  friend class AudioSystem;
  struct Voice {
    std::uint64_t id = 0;
    std::shared_ptr<const AudioClip> clip;
    double position = 0;
    float volumeScale = 1;
  };

  bool CanPlay();

  Voice main_;
  std::vector<Voice> oneShots_;
  bool playing_ = false;
  bool paused_ = false;
  bool warnedInactive_ = false;
  int systemSlot_ = -1;
  Vec3 lastPosition_{0, 0, 0};  // where the audio module saw the source last frame
  bool tracked_ = false;
  std::string pendingClip_;  // a clip named by a template, found in the clip library on Awake
};

}  // namespace engine
