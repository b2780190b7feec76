// The emitters made on demand, the ordered reload sounds and self-removal.
#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/synth.h"
#include "engine/core/engine.h"
#include "engine/install/engine_modules.h"
#include "game/combat/bullet_auto_destroy.h"
#include "game/combat/reload_sound.h"
#include "game/combat/stc_audio_source.h"

namespace game {
namespace {

constexpr double kFrame = 1.0 / 60;

// Null until an emitter has been made under this object, which the reload tests read as no sound
// ever having started.
engine::Transform* Holder(engine::GameObject& go) { return go.GetTransform().Find(STC_AudioSource::kHolderName); }

// Counts the holder's children that are not yet marked for destruction, so an emitter whose
// removal has been requested counts as gone even while it still hangs on the holder. Without a
// holder the count is 0.
int Emitters(engine::GameObject& go) {
  engine::Transform* holder = Holder(go);
  int n = 0;
  if (holder != nullptr)
    for (int i = 0; i < holder->ChildCount(); ++i) n += holder->Child(i)->Object().DestroyRequested() ? 0 : 1;
  return n;
}

TEST(AudioHelpers, EmittersShareOneHolderAreNamedAfterTheirSoundAndGoWhenTheClipEnds) {
  engine::Engine engine;
  engine::InstallEngineModules(engine);
  engine::GameObject* go = engine.CreateObject("Weapon");
  go->GetTransform().SetPosition({3, 1, 2});
  auto clip = std::make_shared<const engine::AudioClip>(engine::synth::Tone("click", 440, 0.25f));
  auto* a = STC_AudioSource::NewAudioSource(*go, "click", 1, 500, 0.8f, clip, false, true, true);
  auto* b = STC_AudioSource::NewAudioSource(*go, "plain", 0, 0, 1, clip, true, false, false);
  ASSERT_NE(Holder(*go), nullptr);
  // The same parent address for both emitters shows that the second call reused the holder of the
  // first, and the child count of 1 shows that no spare holder was left on the weapon.
  EXPECT_EQ(&a->Object().GetTransform().Parent()->Object(), &b->Object().GetTransform().Parent()->Object());
  EXPECT_EQ(go->GetTransform().ChildCount(), 1);
  EXPECT_EQ(a->Object().Name(), "click");
  EXPECT_EQ(a->Object().GetTransform().Position(), engine::Vec3(3, 1, 2));
  EXPECT_EQ(a->spatialBlend, 1);
  EXPECT_EQ(b->spatialBlend, 0);
  EXPECT_FLOAT_EQ(a->volume, 0.8f);
  EXPECT_EQ(a->dopplerLevel, 0.5f);
  EXPECT_TRUE(a->IsPlaying());
  EXPECT_FALSE(b->IsPlaying());
  EXPECT_FALSE(b->playOnAwake);
  STC_AudioSource::NewAudioSource(*go, "silent", 1, 500, 1, nullptr, false, true, true);
  engine.Advance(1, kFrame);
  EXPECT_EQ(Emitters(*go), 2);  // the one without a clip went at once
  // Together with the frame above, about 0.317 s have passed, which is more than the 0.25 s clip
  // lasts.
  engine.AdvanceSeconds(0.3, kFrame);
  EXPECT_EQ(Emitters(*go), 1);  // the one-shot went after its clip; the looping one stays
  STC_AudioSource::NewLowPassFilter(nullptr, 1000);  // nothing to filter: nothing happens
}

class ReloadSoundTest : public ::testing::Test {
 protected:
  // The clips are added before any test calls Play, so that the names in reloadSounds have
  // something to play.
  ReloadSoundTest() {
    engine::InstallEngineModules(engine);
    auto& clips = engine.Get<engine::AudioSystem>().Clips();
    for (const char* name : {"out", "in", "bolt"}) clips.Add(engine::synth::ReloadClick(name));
    weapon = engine.CreateObject("Rifle");
    sound = weapon->AddComponent<ReloadSound>();
    sound->reloadSounds = {{0, "out"}, {0.4f, "in"}, {0.6f, "bolt"}};
  }
  engine::Engine engine;
  engine::GameObject* weapon = nullptr;
  ReloadSound* sound = nullptr;
};

TEST_F(ReloadSoundTest, ClipsStartInOrderAfterTheirDelays) {
  std::vector<std::pair<std::string, double>> started;
  // Notes the time at which each emitter name is first found under the holder. The name is the
  // key, so this works only while the clips in the list have different names.
  auto seen = [&] {
    engine::Transform* holder = Holder(*weapon);
    for (int i = 0; holder != nullptr && i < holder->ChildCount(); ++i) {
      const std::string& name = holder->Child(i)->Object().Name();
      bool known = false;
      for (const auto& s : started) known = known || s.first == name;
      if (!known) started.emplace_back(name, engine.GetTime().time);
    }
  };
  const double t0 = engine.GetTime().time;
  sound->Play();
  for (int frame = 0; frame < 90; ++frame) {
    // Looking before the step lets a clip that starts inside Play be noted at offset 0. The 90
    // frames last 1.5 s, well past the last start at 1.0 s.
    seen();
    engine.Advance(1, kFrame);
  }
  ASSERT_EQ(started.size(), 3u);
  // Each delay counts from the start of the clip before it, not from Play: 0, then 0 + 0.4 = 0.4,
  // then 0.4 + 0.6 = 1.0.
  const double expected[] = {0, 0.4, 1.0};
  const char* names[] = {"out", "in", "bolt"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(started[i].first, names[i]);
    // The holder is looked at once a frame, so a start can be noted up to one frame late.
    EXPECT_NEAR(started[i].second - t0, expected[i], kFrame + 1e-6) << names[i];
  }
}

TEST_F(ReloadSoundTest, AnEmptyListPlaysNothingAndDeactivatingTheWeaponEndsTheSequence) {
  sound->reloadSounds.clear();
  sound->Play();
  engine.AdvanceSeconds(0.5, kFrame);
  EXPECT_EQ(Holder(*weapon), nullptr);

  sound->reloadSounds = {{0, "out"}, {0.4f, "in"}, {0.6f, "bolt"}};
  sound->Play();
  engine.Advance(1, kFrame);
  EXPECT_EQ(Emitters(*weapon), 1);
  weapon->SetActive(false);  // a switch away
  engine.Advance(1, kFrame);
  EXPECT_EQ(Emitters(*weapon), 0);
  weapon->SetActive(true);
  // The whole sequence takes 1.0 s to start its last clip, so after 1.5 s a sequence that had only
  // been paused would have gone on.
  engine.AdvanceSeconds(1.5, kFrame);
  EXPECT_EQ(Emitters(*weapon), 0);  // the rest of the sequence never came
}

TEST_F(ReloadSoundTest, ANewSequenceEndsTheRunningOneSoCallsInAFloodNeverPileUpEmitters) {
  // No frame runs between these calls, so emitters of ended sequences would add up here if a new
  // Play did not remove them.
  for (int i = 0; i < 1000; ++i) sound->Play();
  engine.Advance(1, kFrame);
  EXPECT_EQ(Emitters(*weapon), 1);
  engine.AdvanceSeconds(0.45, kFrame);
  // About 0.467 s after the last Play the second clip, due at 0.4 s, has started. The first may or
  // may not still sound, so the check is an upper bound of one emitter per list entry.
  EXPECT_LE(Emitters(*weapon), static_cast<int>(sound->reloadSounds.size()));
  sound->Play();  // a later reload starts over from its first clip
  engine.Advance(1, kFrame);
  EXPECT_EQ(Emitters(*weapon), 1);
}

TEST(BulletAutoDestroy, RemovesItsObjectItsTimeOutAfterItStarts) {
  engine::Engine engine;
  engine::GameObject* effect = engine.CreateObject("Impact");
  effect->AddComponent<BulletAutoDestroy>()->timeOut = 0.5f;
  // The object is destroyed during the test, so its life is asked through a reference and not
  // through the raw pointer. The two checks fall at about 0.45 s and 0.55 s, on either side of the
  // 0.5 s time-out.
  const engine::ObjectRef ref(effect);
  engine.AdvanceSeconds(0.45, kFrame);
  EXPECT_TRUE(ref.Alive());
  engine.AdvanceSeconds(0.1, kFrame);
  EXPECT_FALSE(ref.Alive());
}

}  // namespace
}  // namespace game
