/*
 * Records events and a copy of the latest frame's voices, and mixes frames into a stereo recording
 * once StartRecording has been called. OnEvent feeds a bounded queue, while OnFrame replaces the
 * voice list and then, with a mixer present, appends samples until the limit is reached.
 */
#include "engine/audio/headless_audio_backend.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/software_mixer.h"

namespace engine {

HeadlessAudioBackend::HeadlessAudioBackend() = default;
HeadlessAudioBackend::~HeadlessAudioBackend() = default;

void HeadlessAudioBackend::OnEvent(const AudioEvent& event) {
  events_.push_back(event);
  while (events_.size() > eventLimit_) {
    events_.pop_front();
    ++dropped_;
  }
}

void HeadlessAudioBackend::SetEventLimit(std::size_t limit) {
  // At least one event is kept, even for a limit of 0. Lowering the limit drops the oldest at once
  // and counts them.
  eventLimit_ = std::max<std::size_t>(limit, 1);
  while (events_.size() > eventLimit_) {
    events_.pop_front();
    ++dropped_;
  }
}

std::vector<AudioEvent> HeadlessAudioBackend::EventsFor(std::string_view object) const {
  std::vector<AudioEvent> out;
  for (const AudioEvent& e : events_)
    if (e.object == object) out.push_back(e);
  return out;
}

std::size_t HeadlessAudioBackend::Count(AudioEvent::Kind kind, std::string_view clip) const {
  return static_cast<std::size_t>(std::count_if(events_.begin(), events_.end(), [&](const AudioEvent& e) {
    return e.kind == kind && (clip.empty() || e.clip == clip);
  }));
}

void HeadlessAudioBackend::OnFrame(const AudioFrame& frame) {
  ++frames_;
  // Names are copied into strings, because the frame's pointers and views need not outlast this
  // call.
  voices_.clear();
  for (const AudioVoice& v : frame.voices) {
    VoiceState s;
    s.source = v.source;
    s.object = std::string(v.objectName);
    s.clip = v.clip != nullptr ? v.clip->Name() : std::string();
    s.position = v.position;
    s.volume = v.volume;
    s.pitch = v.pitch;
    s.doppler = v.doppler;
    s.gain = v.gain;
    s.pan = v.pan;
    s.left = v.left;
    s.right = v.right;
    s.loop = v.loop;
    s.oneShot = v.oneShot;
    s.filterCount = v.filters.size();
    s.mixerGroup = std::string(v.mixerGroup);
    voices_.push_back(std::move(s));
  }
  if (mixer_ == nullptr) return;
  // Whole output frames only, the fractions carried on, so that the recording keeps time with
  // the game exactly.
  frameCarry_ += std::isfinite(frame.deltaTime)
                     ? std::max(frame.deltaTime, 0.0f) * static_cast<double>(mixer_->OutputRate())
                     : 0.0;
  // At 44100 Hz a 0.016 s frame owes about 705.6 output frames: 705 are mixed and 0.6 is carried,
  // so the next such frame gives 706.
  const double whole = std::floor(frameCarry_);
  frameCarry_ -= whole;
  const std::size_t recorded = recording_.size() / 2;
  // The inner min keeps the unsigned subtraction from wrapping; once the recording is full the
  // result is 0 and mixing stops.
  const std::size_t frames =
      std::min(static_cast<std::size_t>(whole), maxRecordedFrames_ - std::min(recorded, maxRecordedFrames_));
  if (frames == 0) return;
  scratch_.resize(2 * frames);
  mixer_->Render(frame, scratch_);
  recording_.insert(recording_.end(), scratch_.begin(), scratch_.end());
}

// Returns the first match, and a source's main voice comes before its one-shots. The pointer is
// good until the next OnFrame.
const HeadlessAudioBackend::VoiceState* HeadlessAudioBackend::FindVoice(std::string_view object) const {
  for (const VoiceState& v : voices_)
    if (v.object == object) return &v;
  return nullptr;
}

// Starts afresh: earlier samples, the carried fraction and the old mixer with its group volumes
// are dropped. The length is limited to 600 s, and one that is not finite records nothing. The
// limit uses the mixer's own rate, which may differ from the requested one.
void HeadlessAudioBackend::StartRecording(int outputRate, double maxSeconds) {
  mixer_ = std::make_unique<SoftwareMixer>(outputRate);
  recording_.clear();
  frameCarry_ = 0;
  const double seconds = std::isfinite(maxSeconds) ? std::clamp(maxSeconds, 0.0, 600.0) : 0.0;
  maxRecordedFrames_ = static_cast<std::size_t>(seconds * mixer_->OutputRate());
}

}  // namespace engine
