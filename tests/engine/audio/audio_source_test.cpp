/*
 * Runs game objects with audio sources through a real engine loop and checks what comes out at the
 * headless backend. A test makes a source, starts it, advances whole frames of game time, then
 * reads two views: the event record, which keeps plays, stops and their times, and the voices,
 * which hold the gain, pan, doppler and filter count of the latest frame. Voices are read only
 * after a frame has been advanced, while some event checks follow a call directly.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include <memory>

#include "band_energy.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_filters.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/headless_audio_backend.h"
#include "engine/audio/synth.h"
#include "engine/core/engine.h"

namespace engine {
namespace {

using Kind = AudioEvent::Kind;

std::shared_ptr<const AudioClip> Silence(const char* name, double seconds) {
  return std::make_shared<const AudioClip>(AudioClip::Silence(name, seconds, 8000));
}

class AudioTest : public ::testing::Test {
 protected:
  AudioTest() : engine_(EngineOptions{.echoLog = false}) {
    engine_.Emplace<AudioSystem>();
    GameObject* camera = engine_.CreateObject("Camera");
    listener_ = camera->AddComponent<AudioListener>();
  }

  // Sets the clip after adding the component, so the addition itself starts nothing; the exact
  // event counts below rely on that. The engine owns the source, and the returned pointer dies
  // with its object.
  AudioSource* Source(const char* name, std::shared_ptr<const AudioClip> clip, Vec3 at = Vec3(0, 0, 0)) {
    GameObject* o = engine_.CreateObject(name);
    o->GetTransform().SetPosition(at);
    auto* s = o->AddComponent<AudioSource>();
    s->clip = std::move(clip);
    return s;
  }
  // Needs an AudioSystem whose backend is the headless one, as the constructor sets up.
  HeadlessAudioBackend& Headless() { return *engine_.Get<AudioSystem>().Headless(); }
  void Frames(int n, double seconds = 0.1) { engine_.Advance(n, seconds); }

  Engine engine_;
  AudioListener* listener_;
};

TEST_F(AudioTest, NonLoopingPlaybackLastsClipLengthOverPitchInGameTime) {
  struct Case {
    float pitch;
    int framesPlaying;
  };
  // A 1 s clip in frames of 0.1 s: pitch 2 ends after 0.5 s, 0.5 after 2 s, -1 (backwards) after 1 s.
  for (const Case c : {Case{2, 5}, Case{0.5f, 20}, Case{-1, 10}}) {
    // The cases share one engine and the name Gun, so the earlier case's events must go or the
    // count of two below would fail.
    Headless().ClearEvents();
    AudioSource* s = Source("Gun", Silence("shot", 1.0));
    s->pitch = c.pitch;
    s->volume = 0.7f;
    const double start = engine_.GetTime().time;
    s->Play();
    // Stops one frame short to pin the end to a single frame: at pitch 2 the clip still plays
    // after 4 frames (0.4 s) and is over after the 5th (0.5 s).
    Frames(c.framesPlaying - 1);
    EXPECT_TRUE(s->IsPlaying()) << "pitch " << c.pitch;
    Frames(1);
    EXPECT_FALSE(s->IsPlaying()) << "pitch " << c.pitch;
    const auto events = Headless().EventsFor("Gun");
    ASSERT_EQ(events.size(), 2u) << "pitch " << c.pitch;
    EXPECT_EQ(events[0].kind, Kind::Play);
    EXPECT_EQ(events[1].kind, Kind::Stop);
    EXPECT_NEAR(events[1].time - start, 1.0 / std::abs(c.pitch), 1e-6) << "pitch " << c.pitch;
    EXPECT_EQ(events[0].clip, "shot");
    EXPECT_FLOAT_EQ(events[0].volume, 0.7f);
    EXPECT_FLOAT_EQ(events[0].pitch, c.pitch);
    engine_.DestroyImmediate(&s->Object());
  }
}

TEST_F(AudioTest, OneShotsOverlapAndEndOnTheirOwn) {
  AudioSource* s = Source("Player", Silence("step", 1.0));
  s->pitch = 2;
  // One-shots run at the source's pitch, so each 1 s clip lasts 0.5 s: the first from 0 to 0.5,
  // the second from 0.2 to 0.7.
  s->PlayOneShot(Silence("hit", 1.0), 0.5f);
  Frames(2);
  s->PlayOneShot(Silence("hit", 1.0), 1.0f);
  EXPECT_EQ(s->OneShotCount(), 2);
  EXPECT_FALSE(s->IsPlaying());  // one-shots are not the main clip
  Frames(3);  // the first ends at 0.5 s
  EXPECT_EQ(s->OneShotCount(), 1);
  Frames(2);
  EXPECT_EQ(s->OneShotCount(), 0);
  const auto events = Headless().EventsFor("Player");
  ASSERT_EQ(events.size(), 4u);
  EXPECT_TRUE(events[0].oneShot);
  EXPECT_FLOAT_EQ(events[0].volume, 0.5f);
  EXPECT_EQ(events[2].kind, Kind::Stop);
  EXPECT_NEAR(events[2].time, 0.5, 1e-6);
  EXPECT_NEAR(events[3].time, 0.7, 1e-6);
}

TEST_F(AudioTest, LoopingPlaysUntilStoppedAndPauseHoldsTime) {
  AudioSource* s = Source("Engine", Silence("hum", 0.25));
  s->loop = true;
  s->Play();
  Frames(32);  // 3.2 s of a 0.25 s clip
  EXPECT_TRUE(s->IsPlaying());
  // Twelve whole loops take 3.0 s of the 3.2 s, which leaves 0.2 s into the thirteenth.
  EXPECT_NEAR(s->PlaybackTime(), 0.2, 1e-4);
  s->Pause();
  Frames(3);
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_NEAR(s->PlaybackTime(), 0.2, 1e-4);
  EXPECT_EQ(Headless().FindVoice("Engine"), nullptr);  // a paused voice is not heard
  s->UnPause();
  Frames(1);
  // Resumes from the held 0.2: another 0.1 makes 0.3, which wraps past 0.25 to 0.05.
  EXPECT_NEAR(s->PlaybackTime(), 0.05, 1e-4);
  engine_.SetTimeScale(0);  // game time stands still, and so does the sound
  Frames(5);
  EXPECT_NEAR(s->PlaybackTime(), 0.05, 1e-4);
  s->Stop();
  EXPECT_FALSE(s->IsPlaying());
  std::vector<Kind> kinds;
  for (const AudioEvent& e : Headless().EventsFor("Engine")) kinds.push_back(e.kind);
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Play, Kind::Pause, Kind::Resume, Kind::Stop}));
}

TEST_F(AudioTest, ListenerHearsDistanceSpatialBlendPanAndMute) {
  AudioSource* far = Source("Far", Silence("a", 5), Vec3(10, 0, 0));
  far->spatialBlend = 1;
  far->minDistance = 1;
  far->maxDistance = 500;
  AudioSource* plain = Source("Plain", Silence("b", 5), Vec3(10, 0, 0));
  plain->volume = 0.5f;
  AudioSource* muted = Source("Muted", Silence("c", 5));
  muted->mute = true;
  for (AudioSource* s : {far, plain, muted}) s->Play();
  Frames(1);
  const auto* f = Headless().FindVoice("Far");
  ASSERT_NE(f, nullptr);
  // Fully positional gain is minDistance over distance, here 1/10; the plain source at the same
  // place keeps its volume of 0.5.
  EXPECT_NEAR(f->gain, 0.1f, 1e-5f);
  EXPECT_NEAR(f->pan, 1.0f, 1e-5f);  // to the listener's right
  EXPECT_NEAR(f->left, 0.0f, 1e-5f);
  EXPECT_NEAR(Headless().FindVoice("Plain")->gain, 0.5f, 1e-6f);
  // A muted voice stays in the list with gain 0, unlike a paused one, which is missing from it.
  EXPECT_EQ(Headless().FindVoice("Muted")->gain, 0.0f);
  EXPECT_TRUE(muted->IsPlaying());

  far->GetTransform().SetPosition(Vec3(-2, 0, 0));
  listener_->GetTransform().SetPosition(Vec3(0, 0, 0));
  Frames(1);
  EXPECT_NEAR(Headless().FindVoice("Far")->gain, 0.5f, 1e-5f);
  EXPECT_NEAR(Headless().FindVoice("Far")->pan, -1.0f, 1e-5f);

  // A positional source running at the listener sounds higher; a plain one does not.
  far->GetTransform().SetPosition(Vec3(0, 0, 40));
  // Moving both here and running a frame takes the big jump out of the way; the next frame then
  // measures only the step from 40 to 36.57, 3.43 units in 0.1 s, for a factor of about 1.11.
  plain->GetTransform().SetPosition(Vec3(0, 0, 40));
  Frames(1);
  far->GetTransform().SetPosition(Vec3(0, 0, 36.57f));  // 34.3 units per second closer
  plain->GetTransform().SetPosition(Vec3(0, 0, 36.57f));
  Frames(1);
  EXPECT_NEAR(Headless().FindVoice("Far")->doppler, 343.0f / (343.0f - 34.3f), 2e-3f);
  EXPECT_EQ(Headless().FindVoice("Plain")->doppler, 1.0f);
  far->dopplerLevel = 0;
  Frames(1);
  EXPECT_EQ(Headless().FindVoice("Far")->doppler, 1.0f);

  // Without a listener nothing is heard, but playback goes on.
  listener_->SetEnabled(false);
  Frames(1);
  EXPECT_EQ(Headless().FindVoice("Plain")->gain, 0.0f);
  EXPECT_TRUE(plain->IsPlaying());
}

TEST_F(AudioTest, FilterComponentsShapeWhatIsMixed) {
  constexpr int kRate = 48000;
  auto noise = std::make_shared<const AudioClip>(synth::NoiseBurst("noise", 1.0f, 5, 0, 0.5f, kRate));
  // Each recording runs in its own engine on the same noise clip, so the filters are the only
  // difference and energy ratios can be compared. The result is a copy, which outlives the local
  // engine.
  auto record = [&](bool lowPass, bool highPass) {
    Engine engine(EngineOptions{.echoLog = false});
    engine.Emplace<AudioSystem>();
    engine.CreateObject("Ears")->AddComponent<AudioListener>();
    GameObject* o = engine.CreateObject("Radio");
    if (lowPass) o->AddComponent<AudioLowPassFilter>()->cutoffFrequency = 1000;
    if (highPass) o->AddComponent<AudioHighPassFilter>()->cutoffFrequency = 4000;
    auto* s = o->AddComponent<AudioSource>();
    s->clip = noise;
    HeadlessAudioBackend& backend = *engine.Get<AudioSystem>().Headless();
    backend.StartRecording(kRate);
    s->Play();
    engine.Advance(10, 0.02);
    EXPECT_EQ(backend.FindVoice("Radio")->filterCount, (lowPass ? 1u : 0u) + (highPass ? 1u : 0u));
    return backend.Recording();
  };
  using audio_test::BandEnergy;
  const auto dry = record(false, false);
  const auto low = record(true, false);
  const auto high = record(false, true);
  // BandEnergy reads frames 1024 to 5119, so the recording must hold enough stereo frames before
  // it runs; 0.2 s at 48000 gives about 9600.
  ASSERT_GE(dry.size(), 2u * 6000);
  // A factor of 300 in energy is about 25 dB, while 0.7 allows the pass band to lose about 1.5 dB.
  EXPECT_LT(BandEnergy(low, kRate, 5000, 20000), BandEnergy(dry, kRate, 5000, 20000) / 300);
  EXPECT_GT(BandEnergy(low, kRate, 20, 300), BandEnergy(dry, kRate, 20, 300) * 0.7);
  EXPECT_LT(BandEnergy(high, kRate, 20, 800), BandEnergy(dry, kRate, 20, 800) / 300);
  EXPECT_GT(BandEnergy(high, kRate, 10000, 20000), BandEnergy(dry, kRate, 10000, 20000) * 0.7);

  // Disabled or destroyed filters drop out of the mix.
  AudioSource* s = Source("Radio", Silence("static", 5));
  auto* lowPass = s->Object().AddComponent<AudioLowPassFilter>();
  auto* highPass = s->Object().AddComponent<AudioHighPassFilter>();
  s->Play();
  Frames(1);
  EXPECT_EQ(Headless().FindVoice("Radio")->filterCount, 2u);
  // Disabling keeps the component on the object, so enabling it later brings the filter back; the
  // destroyed one stays gone and its pointer must not be used again.
  lowPass->SetEnabled(false);
  Frames(1);
  EXPECT_EQ(Headless().FindVoice("Radio")->filterCount, 1u);
  engine_.DestroyImmediate(highPass);
  Frames(1);
  EXPECT_EQ(Headless().FindVoice("Radio")->filterCount, 0u);
  lowPass->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(Headless().FindVoice("Radio")->filterCount, 1u);
}

TEST_F(AudioTest, InactiveSourcesAreSilentAndDeactivationStopsThem) {
  AudioSource* s = Source("Weapon", Silence("reload", 2));
  s->PlayOneShot(Silence("click", 2));
  s->Play();
  // Deactivation stops the main clip and the one-shot at once, with no frame advanced, and each
  // records its own Stop.
  s->Object().SetActive(false);
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_EQ(s->OneShotCount(), 0);
  EXPECT_EQ(Headless().Count(Kind::Stop), 2u);

  s->Play();  // inactive: nothing, and one warning however often it is asked
  s->Play();
  EXPECT_EQ(Headless().Count(Kind::Play), 2u);
  int warnings = 0;
  for (const auto& line : engine_.GetLog().Lines())
    if (line.text.find("\"Weapon\" is not active") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1);

  // Activation plays the clip when the source is set to play on activation.
  s->Object().SetActive(true);
  EXPECT_TRUE(s->IsPlaying());
  // Filtering by clip name leaves out the one-shot: one play came from the explicit call before
  // deactivation, the second from activation.
  EXPECT_EQ(Headless().Count(Kind::Play, "reload"), 2u);

  // Destroying a playing source records its stop.
  engine_.DestroyImmediate(&s->Object());
  EXPECT_EQ(Headless().Count(Kind::Stop, "reload"), 2u);
  EXPECT_EQ(engine_.Get<AudioSystem>().ActiveSourceCount(), 0u);
}

TEST_F(AudioTest, TemplatesNameClipsFromTheLibrary) {
  // The template refers to the clip and the component types by name only, so the library entry and
  // the registration have to be in place before Instantiate.
  engine_.Get<AudioSystem>().Clips().Add(AudioClip::Silence("ambience", 3, 8000));
  RegisterAudioComponents(engine_.Types());
  ObjectTemplate tmpl;
  tmpl.name = "Speaker";
  tmpl.root.name = "Speaker";
  ComponentSpec entry;
  entry.type = "AudioSource";
  entry.fields.Set("clip", "ambience");
  entry.fields.Set("loop", true);
  entry.fields.Set("volume", 0.25);
  tmpl.root.components.push_back(entry);
  // Same settings but an unknown clip: the source is still created, with a null clip and a log
  // line, and the rest of the template is built as usual.
  ComponentSpec broken = entry;
  broken.fields.Set("clip", "nowhere");
  tmpl.root.components.push_back(broken);
  ComponentSpec filter;
  filter.type = "AudioHighPassFilter";
  filter.fields.Set("cutoffFrequency", 1200);
  filter.fields.Set("highpassResonanceQ", 2);
  tmpl.root.components.push_back(filter);
  GameObject* speaker = engine_.Instantiate(tmpl, Vec3(0, 0, 0), Quat(1, 0, 0, 0));
  ASSERT_NE(speaker, nullptr);
  auto sources = speaker->GetComponents<AudioSource>();
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_TRUE(sources[0]->IsPlaying());  // plays on activation
  EXPECT_TRUE(sources[0]->loop);
  EXPECT_FLOAT_EQ(sources[0]->volume, 0.25f);
  EXPECT_EQ(sources[1]->clip, nullptr);
  EXPECT_TRUE(engine_.GetLog().Contains("no clip named \"nowhere\""));
  auto* highPass = speaker->GetComponent<AudioHighPassFilter>();
  ASSERT_NE(highPass, nullptr);
  EXPECT_FLOAT_EQ(highPass->cutoffFrequency, 1200);
  EXPECT_FLOAT_EQ(highPass->highpassResonanceQ, 2);

  // A copy keeps the settings and plays for itself.
  GameObject* copy = engine_.Instantiate(*speaker, Vec3(1, 0, 0), Quat(1, 0, 0, 0));
  const AudioSource* copied = copy->GetComponent<AudioSource>();
  ASSERT_NE(copied, nullptr);
  EXPECT_TRUE(copied->IsPlaying());
  // One play from the template's first source and one from its copy; the sources without a clip
  // add none.
  EXPECT_EQ(Headless().Count(Kind::Play, "ambience"), 2u);
}

TEST_F(AudioTest, EventRecordIsBounded) {
  HeadlessAudioBackend& h = Headless();
  h.SetEventLimit(3);
  AudioSource* s = Source("Spam", Silence("tick", 1));
  // No frame is advanced, so only the five plays reach the record: three fill it and the other two
  // are counted as dropped.
  for (int i = 0; i < 5; ++i) s->PlayOneShot(Silence("tick", 1));
  EXPECT_EQ(h.Events().size(), 3u);
  EXPECT_EQ(h.DroppedEvents(), 2u);
}

}  // namespace
}  // namespace engine
