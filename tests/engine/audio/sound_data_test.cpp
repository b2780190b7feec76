/*
 * Checks that a sound described in JSON comes out sample for sample as the matching synth function
 * would make it, and that a bad description yields no clip but a message naming the fault. Text
 * goes through Data::Parse first, so what reaches SoundFromData is well-formed JSON even when the
 * sound in it is not.
 */
#include "engine/audio/sound_data.h"

#include <gtest/gtest.h>

#include "engine/audio/synth.h"
#include "engine/core/data.h"

namespace engine::synth {
namespace {

// A parse failure marks the test as failed but lets it go on with an empty Data.
Data Json(const char* text) {
  std::string error;
  auto d = Data::Parse(text, &error);
  EXPECT_TRUE(d.has_value()) << error;
  return d.value_or(Data());
}

TEST(SoundData, BuildsTheSameSoundAsCode) {
  std::string error;
  const auto shot = SoundFromData(Json(R"({"name": "rifle", "kind": "gunshot", "bodyHz": 90, "seed": 4})"), &error);
  ASSERT_TRUE(shot.has_value()) << error;
  // Only the fields given in the JSON are set; the rest must fall back to the same defaults for
  // the exact comparison to hold.
  GunShotParams p;
  p.bodyHz = 90;
  p.seed = 4;
  EXPECT_EQ(shot->Name(), "rifle");
  EXPECT_EQ(shot->Samples(), GunShot("rifle", p).Samples());

  const auto step = SoundFromData(Json(R"({"name": "s", "kind": "footstep", "surface": "metal", "seed": 2})"), &error);
  ASSERT_TRUE(step.has_value()) << error;
  EXPECT_EQ(step->Samples(), Footstep("s", Surface::Metal, 2).Samples());
  const auto beep = SoundFromData(
      Json(R"({"name": "b", "kind": "tone", "frequency": 880, "seconds": 0.1, "waveform": "square"})"), &error);
  ASSERT_TRUE(beep.has_value()) << error;
  EXPECT_EQ(beep->Samples(), Tone("b", 880, 0.1f, Waveform::Square).Samples());
}

TEST(SoundData, RefusesMalformedSoundsByName) {
  struct Case {
    const char* json;
    const char* message;
  };
  const Case cases[] = {
      {R"("shot")", "expected an object"},
      {R"({"kind": "hit"})", "\"name\" must be"},
      {R"({"name": "x"})", "sound \"x\": \"kind\" must be"},
      {R"({"name": "x", "kind": "kazoo"})", "unknown kind \"kazoo\""},
      {R"({"name": "x", "kind": "tone", "frequency": 0})", "\"frequency\" must be a number from 1 to 20000"},
      {R"({"name": "x", "kind": "tone", "waveform": "round"})", "\"waveform\" must be"},
      {R"({"name": "x", "kind": "noise", "seconds": "long"})", "\"seconds\" must be a number"},
      {R"({"name": "x", "kind": "footstep", "surface": "ice"})", "\"surface\" must be"},
      {R"({"name": "x", "kind": "hit", "seed": -1})", "\"seed\" must be"},
      {R"({"name": "x", "kind": "silence", "seconds": 1e9})", "\"seconds\" must be"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so a message left by an earlier one cannot satisfy the search.
    std::string error;
    EXPECT_FALSE(SoundFromData(Json(c.json), &error).has_value()) << c.json;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.json << " gave: " << error;
  }
}

}  // namespace
}  // namespace engine::synth
