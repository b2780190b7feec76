#pragma once
// A map as its data file describes it: static geometry and the named reference points that
// level entry looks for.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/data.h"
#include "engine/core/object_template.h"
#include "engine/math/types.h"

namespace content {

// A solid box. The tag chooses impact effects ("Metal", "Wood"; anything else is concrete).
struct MapBox {
  std::string name;
  engine::Vec3 position{0, 0, 0};
  engine::Vec3 eulerAngles{0, 0, 0};  // degrees
  engine::Vec3 size{1, 1, 1};
  std::string tag = "Untagged";
};

// A point with a facing: cameras, buy spots, spawn points.
struct MapPoint {
  std::string name;
  engine::Vec3 position{0, 0, 0};
  engine::Vec3 eulerAngles{0, 0, 0};
};

// How the map looks: the sky cameras clear to, the ambient light, fog and the sun (a
// directional light turned by Euler angles in degrees, shining along its forward axis).
struct MapLook {
  engine::Color sky{0.53f, 0.68f, 0.85f, 1};
  engine::Color ambient{0.38f, 0.38f, 0.42f, 1};
  bool fog = false;
  engine::Color fogColor{0.62f, 0.7f, 0.8f, 1};
  float fogStart = 40;
  float fogEnd = 180;
  engine::Vec3 sunRotation{50, -30, 0};
  engine::Color sunColor{1, 0.96f, 0.88f, 1};
  float sunIntensity = 1;
  // The fields of a day and night cycle that turns the sun; none keeps the sun where it is.
  std::optional<engine::Data> cycle;
};

struct MapData {
  std::string name;  // the scene's name, also shown to the player
  std::string preview;  // sprite name of the preview; empty for the default preview
  // The preview looks down from this height: boxes wholly above it (a hall's ceiling) are left
  // out. None when absent.
  float previewCeiling = 1e9f;
  std::vector<MapBox> boxes;  // walls, floors, crates and the slopes' boxes
  std::vector<MapBox> ladders;  // climbable volumes
  MapPoint welcomeCamera;
  std::vector<MapPoint> buySpots;
  std::vector<MapPoint> spawnPoints;
  MapLook look;
  // Further objects of the map, described as a scene's are (lamps, light walls).
  std::vector<engine::ObjectSpec> objects;
};

}  // namespace content
