// Sounds described in content and made by the synthesiser: each kind, and errors naming the field.
#include "content/sound_reader.h"

#include <gtest/gtest.h>

#include "engine/audio/synth.h"
#include "engine/core/data.h"

namespace content {
namespace {

// Keeps two failures apart: malformed JSON fails the test with the parser's own message, while a
// refusal by the reader comes back as nullopt with its text in error.
std::optional<std::vector<engine::AudioClip>> Parse(const std::string& json, std::string* error) {
  std::string parseError;
  const auto data = engine::Data::Parse(json, &parseError);
  EXPECT_TRUE(data.has_value()) << parseError;
  return data ? ReadSounds(*data, "s.json", error) : std::nullopt;
}

TEST(SoundReader, EachKindMakesANamedClipOfItsLength) {
  std::string error;
  const auto clips = Parse(R"({"sounds": [
      {"name": "fire", "shot": {"seconds": 0.4, "bodyHz": 95, "seed": 3}},
      {"name": "click", "click": {}},
      {"name": "swish", "noise": {"seconds": 0.15, "decaySeconds": 0.04}},
      {"name": "beep", "tone": {"hz": 880, "seconds": 0.25}},
      {"name": "till", "chime": {"hz": 1200, "seed": 4}},
      {"name": "step", "step": {"surface": "wood", "seed": 5}}]})",
                           &error);
  ASSERT_TRUE(clips.has_value()) << error;
  ASSERT_EQ(clips->size(), 6u);
  EXPECT_EQ((*clips)[0].Name(), "fire");
  // Lengths are in seconds and compared within 0.01, so a clip asked for 0.4 may come out between
  // 0.39 and 0.41.
  EXPECT_NEAR((*clips)[0].Length(), 0.4, 0.01);
  // The click is described by an empty object, so its length comes from defaults and has just a
  // lower bound here.
  EXPECT_GT((*clips)[1].Length(), 0.05);
  EXPECT_NEAR((*clips)[2].Length(), 0.15, 0.01);
  EXPECT_NEAR((*clips)[3].Length(), 0.25, 0.01);
  // The chime's description gives no length; the synthesiser's constant decides it.
  EXPECT_NEAR((*clips)[4].Length(), engine::synth::kChimeSeconds, 0.01);
  // Makes the same footstep directly, with the same surface and seed 5, and so can ask for a much
  // tighter match. The name differs, which must not affect the length.
  EXPECT_NEAR((*clips)[5].Length(), engine::synth::Footstep("w", engine::synth::Surface::Wood, 5).Length(), 1e-6);
}

TEST(SoundReader, ProblemsNameTheFileAndField) {
  struct Case {
    const char* json;
    const char* error;
  };
  // Each row pairs a document with the start of its error. All of them are well-formed JSON, even
  // 1e300, so the refusal has to come from the reader. For the repeated name the error points at
  // index 1, the second use, not at the first.
  const Case cases[] = {
      {R"({"sounds": [{"name": "a"}]})", "s.json: sounds[0]: expected exactly one of shot, click, noise, tone, chime"},
      {R"({"sounds": [{"name": "a", "click": {}, "tone": {}}]})",
       "s.json: sounds[0]: expected exactly one of shot, click, noise, tone, chime"},
      {R"({"sounds": [{"name": "a", "tone": {"seconds": 1e300}}]})", "s.json: sounds[0].tone.seconds:"},
      {R"({"sounds": [{"name": "a", "shot": {"bodyHz": -5}}]})", "s.json: sounds[0].shot.bodyHz:"},
      {R"({"sounds": [{"name": "a", "click": {"seed": -1}}]})", "s.json: sounds[0].click.seed:"},
      {R"({"sounds": [{"name": "a", "chime": {"hz": 20}}]})", "s.json: sounds[0].chime.hz:"},
      {R"({"sounds": [{"name": "a", "click": {}}, {"name": "a", "click": {}}]})",
       "s.json: sounds[1].name: another sound is already called \"a\""},
      {R"({"sounds": [{"name": "a", "noise": {"secs": 1}}]})", "s.json: sounds[0].noise"},
      {R"({"sounds": [{"name": "a", "step": {"surface": "sand"}}]})",
       "s.json: sounds[0].step.surface: expected concrete, wood or metal, not \"sand\""},
      {R"({"sounds": [{"name": "a", "step": {}}]})", "s.json: sounds[0].step.surface"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Parse(c.json, &error).has_value()) << c.json;
    // A search backwards from position 0 can match at the start alone, so this is a prefix test:
    // rows may stop after the field's path and leave the rest of the wording free. An empty error
    // gives npos and fails.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.json << "\n" << error;
  }
}

}  // namespace
}  // namespace content
