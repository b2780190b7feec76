/*
 * Feeds JSON text through the data parser into AnimationClipFromData and checks both outcomes. A
 * well-formed clip is sampled through its tracks, so key order, units and interpolation are
 * checked along with the stored values. Malformed clips must give no clip and an error text that
 * says what was expected and, inside a track, where.
 */
#include "engine/anim/clip_data.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/animation_clip.h"
#include "engine/core/data.h"
#include "engine/math/mathf.h"

namespace engine {
namespace {

// Bad JSON fails the test here but does not stop it: the caller goes on with an empty Data.
Data Json(const char* text) {
  std::string error;
  auto d = Data::Parse(text, &error);
  EXPECT_TRUE(d.has_value()) << error;
  return d.value_or(Data());
}

// A quaternion and its negation are the same rotation, hence the absolute value of the dot
// product. For unit quaternions that is the cosine of half the angle between them, so 1e-5 lets
// through about half a degree.
bool SameRotation(const Quat& a, const Quat& b) {
  return std::abs(std::abs(a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z) - 1.0f) < 1e-5f;
}

TEST(ClipData, ReadsEulerRotationAndPositionKeys) {
  std::string error;
  const auto clip = AnimationClipFromData(Json(R"({"name": "nod", "length": 1,
      "tracks": [{"bone": "Head", "rotations": [[0, 0, 0, 0], [0.5, 10, 30, 0]]},
                 {"bone": "Hips", "positions": [[0, 0, 1, 0], [1, 0, 2, 0]]}]})"),
                                          &error);
  ASSERT_TRUE(clip.has_value()) << error;
  EXPECT_EQ(clip->Name(), "nod");
  EXPECT_EQ(clip->Length(), 1.0f);
  const BoneTrack* head = clip->FindTrack("Head");
  ASSERT_NE(head, nullptr);
  // The sample falls exactly on the second key, so its 10, 30, 0 must come back as pitch, yaw,
  // roll in degrees.
  EXPECT_TRUE(SameRotation(AnimationClip::SampleRotation(*head, 0.5f), math::Euler(10, 30, 0)));
  EXPECT_TRUE(SameRotation(AnimationClip::SampleRotation(*head, 0.0f), Quat(1, 0, 0, 0)));
  EXPECT_NEAR(AnimationClip::SamplePosition(*clip->FindTrack("Hips"), 0.5f).y, 1.5f, 1e-6f);
}

TEST(ClipData, RefusesMalformedClipsWithAPlace) {
  struct Case {
    const char* json;
    const char* message;
  };
  // The last entry also shows that a track with a bone and no keys is accepted, since the error
  // names tracks[1].
  const Case cases[] = {
      {R"([1, 2])", "expected an object"},
      {R"({"length": 1, "tracks": []})", "\"name\" must be"},
      {R"({"name": "a", "length": -1, "tracks": []})", "\"length\" must be"},
      {R"({"name": "a", "length": 1e9, "tracks": []})", "\"length\" must be"},
      {R"({"name": "a", "length": 1, "tracks": {}})", "\"tracks\" must be a list"},
      {R"({"name": "a", "length": 1, "tracks": [{"rotations": []}]})", "tracks[0]: needs a \"bone\""},
      {R"({"name": "a", "length": 1, "tracks": [{"bone": "B", "rotations": 3}]})", "\"rotations\" must be a list"},
      {R"({"name": "a", "length": 1, "tracks": [{"bone": "B", "rotations": [[0, 1, 2]]}]})",
       "tracks[0].rotations[0]: expected [time, pitch, yaw, roll]"},
      {R"({"name": "a", "length": 1, "tracks": [{"bone": "B"}, {"bone": "C", "positions": [[0, 1, 2, 3], [0, "x", 2, 3]]}]})",
       "tracks[1].positions[1]: expected [time, x, y, z]"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(AnimationClipFromData(Json(c.json), &error).has_value()) << c.json;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.json << " gave: " << error;
  }
}

}  // namespace
}  // namespace engine
