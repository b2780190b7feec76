/*
 * Feeds JSON texts to ParseMap and checks the map that comes out, or the start of the error when
 * none does. kSmallMap covers the geometry and the default names, and a second test adds the
 * optional look. The slope test works back from the stored box to the line it was built from. The
 * error tests compare beginnings only, so a message may carry more detail after the file, the
 * field and the reason.
 */
#include "content/map_reader.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/mathf.h"

namespace content {
namespace {

// Some entries lack a name or tag and there is no look, so defaults show next to given values.
// Slopes are stored after the boxes: adding a box here would move the slope away from boxes[2],
// where the slope test reads it.
constexpr const char* kSmallMap = R"({
  "name": "Yard",
  "boxes": [{"position": [0, -0.5, 0], "size": [10, 1, 10]},
            {"name": "Crate", "position": [1, 0.5, 1], "size": [1, 1, 1], "tag": "Wood"}],
  "slopes": [{"from": [0, 0, 0], "to": [0, 1, 2], "width": 2, "thickness": 0.2}],
  "ladders": [{"position": [3, 1, 0], "size": [0.5, 2, 0.5]}],
  "welcomeCamera": {"position": [0, 5, -5], "rotation": [30, 0, 0]},
  "buySpots": [{"position": [1, 0, 1]}, {"name": "Shop", "position": [2, 0, 2]}],
  "spawnPoints": [{"name": "TeamASpawn1", "position": [0, 0, 0]}, {"name": "TeamBSpawnX", "position": [4, 0, 4]}]
})";

TEST(MapReader, ReadsGeometryAndReferencePoints) {
  std::string error;
  const auto map = ParseMap(kSmallMap, "yard.json", &error);
  ASSERT_TRUE(map.has_value()) << error;
  EXPECT_EQ(map->name, "Yard");
  ASSERT_EQ(map->boxes.size(), 3u);  // two boxes, then the slope
  EXPECT_EQ(map->boxes[0].name, "Box1");
  EXPECT_EQ(map->boxes[0].tag, "Untagged");
  EXPECT_EQ(map->boxes[1].tag, "Wood");
  EXPECT_EQ(map->ladders.at(0).name, "Ladder1");
  EXPECT_EQ(map->welcomeCamera.name, "WelcomeCamera");
  EXPECT_EQ(map->welcomeCamera.eulerAngles, engine::Vec3(30, 0, 0));
  ASSERT_EQ(map->buySpots.size(), 2u);
  EXPECT_EQ(map->buySpots[0].name, "BuySpot1");
  EXPECT_EQ(map->buySpots[1].name, "Shop");
  EXPECT_EQ(map->spawnPoints.at(1).name, "TeamBSpawnX");
  // Without a look the map keeps the default one, which has no fog.
  EXPECT_FALSE(map->look.fog);
  EXPECT_EQ(map->look.sky, MapLook{}.sky);
}

TEST(MapReader, ReadsTheLookAndRefusesAnUnusableOne) {
  // Stops right before the value of look. Each use appends that value and one more brace to close
  // the map.
  const std::string head = R"({"name": "M", "boxes": [], "ladders": [], "welcomeCamera": {"position": [0, 0, 0]},
                               "buySpots": [], "spawnPoints": [], "look": )";
  std::string error;
  const auto map = ParseMap(head + R"({"sky": [0.1, 0.2, 0.3], "ambient": [0.4, 0.4, 0.4],
      "fog": {"color": [0.5, 0.5, 0.6], "start": 5, "end": 50},
      "sun": {"rotation": [60, 10, 0], "color": [1, 0.9, 0.8], "intensity": 1.5}}})",
                            "m.json", &error);
  ASSERT_TRUE(map.has_value()) << error;
  EXPECT_EQ(map->look.sky, engine::Color(0.1f, 0.2f, 0.3f, 1));
  EXPECT_EQ(map->look.ambient, engine::Color(0.4f, 0.4f, 0.4f, 1));
  EXPECT_TRUE(map->look.fog);
  EXPECT_EQ(map->look.fogColor, engine::Color(0.5f, 0.5f, 0.6f, 1));
  EXPECT_EQ(map->look.fogStart, 5);
  EXPECT_EQ(map->look.fogEnd, 50);
  EXPECT_EQ(map->look.sunRotation, engine::Vec3(60, 10, 0));
  EXPECT_EQ(map->look.sunIntensity, 1.5f);
  // Each row breaks one rule: a start of 50 lies after an end of 5, and a fog without an end is
  // refused rather than given a default.
  const std::string cases[][2] = {
      {R"({"skye": [0, 0, 0]})", "m.json: look.skye: unknown field"},
      {R"({"sky": [2, 0, 0]})", "m.json: look.sky: expected 3 or 4 numbers from 0 to 1"},
      {R"({"fog": {"start": 50, "end": 5}})", "m.json: look.fog: needs 0 <= start < end"},
      {R"({"fog": {"start": 5}})", "m.json: look.fog.end: missing"},
      {R"({"sun": {"intensity": -1}})", "m.json: look.sun.intensity: must be 0 to 8"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(ParseMap(head + c[0] + "}", "m.json", &error).has_value()) << c[0];
    EXPECT_EQ(error.rfind(c[1], 0), 0u) << "got: " << error << "\nwanted: " << c[1];
  }
}

TEST(MapReader, SlopeTopFaceRunsThroughBothEnds) {
  std::string error;
  const auto map = ParseMap(kSmallMap, "yard.json", &error);
  ASSERT_TRUE(map.has_value()) << error;
  const MapBox& slope = map->boxes[2];
  EXPECT_EQ(slope.name, "Slope1");
  // The box is as long as the slanted line from (0, 0, 0) to (0, 1, 2), not as its 2 units on the
  // ground: the root of 1 + 4 is about 2.236.
  EXPECT_NEAR(slope.size.z, std::sqrt(5.0f), 1e-5f);  // rises 1 over 2
  EXPECT_NEAR(slope.size.x, 2.0f, 1e-6f);
  // Rising towards +z means the forward axis is turned up: negative pitch.
  EXPECT_NEAR(slope.eulerAngles.x, -std::atan2(1.0f, 2.0f) * engine::math::kRad2Deg, 1e-4f);
  const engine::Quat q = engine::math::Euler(slope.eulerAngles);
  // The middle of the top face's far edge, seen from the centre in the box's own axes. Rotated and
  // added to the centre it must land on the given upper end (0, 1, 2), so the top surface, not the
  // middle of the box, follows the line.
  const engine::Vec3 halfTop = q * engine::Vec3(0, slope.size.y * 0.5f, slope.size.z * 0.5f);
  const engine::Vec3 upperEnd = slope.position + halfTop;
  EXPECT_NEAR(upperEnd.x, 0, 1e-4f);
  EXPECT_NEAR(upperEnd.y, 1, 1e-4f);
  EXPECT_NEAR(upperEnd.z, 2, 1e-4f);
}

TEST(MapReader, BadFilesNameTheFileAndTheField) {
  struct Case {
    const char* json;
    const char* error;
  };
  const char* rest = R"("ladders": [], "welcomeCamera": {"position": [0, 0, 0]}, "buySpots": [], "spawnPoints": [])";
  const std::string ok = std::string(R"({"name": "M", "boxes": [], )") + rest + "}";
  // Proves that the shared tail is valid, so the rows below fail through their own change. The
  // null pointer shows that a caller may leave the error out.
  ASSERT_TRUE(ParseMap(ok, "m.json", nullptr).has_value());
  const std::string withBox =
      std::string(R"({"name": "M", "boxes": [{"position": [0, 0, 0], "size": %s}], )") + rest + "}";
  // Puts the side lengths in place of %s, working on a copy so that withBox can be filled again.
  auto box = [&](const char* size) {
    std::string s = withBox;
    s.replace(s.find("%s"), 2, size);
    return s;
  };
  // The refused slope goes from (0, 0, 0) to (0, 3, 0): x and z are equal at both ends, so it has
  // no sideways run.
  const std::string cases[][2] = {
      {"{", "m.json: line 1"},
      {"[]", "m.json: expected an object"},
      {R"({"boxes": []})", "m.json: name: missing"},
      {std::string(R"({"name": "M", "boxs": [], )") + rest + "}", "m.json: boxs: unknown field"},
      {box("[1, 2]"), "m.json: boxes[0].size: expected 3 numbers"},
      {box("[1, 0, 1]"), "m.json: boxes[0].size: every side must be above 0"},
      {box(R"([1, "2", 1])"), "m.json: boxes[0].size: expected 3 numbers"},
      {R"({"name": "M", "boxes": [], "ladders": [], "buySpots": [], "spawnPoints": []})",
       "m.json: welcomeCamera: missing"},
      {std::string(R"({"name": "M", "boxes": [], "slopes": [{"from": [0,0,0], "to": [0,3,0], "width": 1}], )") + rest +
           "}",
       "m.json: slopes[0]: a slope must run sideways"},
      {std::string(
           R"({"name": "M", "boxes": [], "ladders": [], "welcomeCamera": {"position": [0, 0, 0]}, "buySpots": [], "spawnPoints": [{"position": [0,0,0]}]})"),
       "m.json: spawnPoints[0].name: missing"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseMap(c[0], "m.json", &error).has_value()) << c[0];
    EXPECT_EQ(error.rfind(c[1], 0), 0u) << "got: " << error << "\nwanted: " << c[1];
  }
}

}  // namespace
}  // namespace content
