/*
 * Builds a MapData from JSON text or an already parsed tree, or returns nothing along with a
 * message. ParseMap parses the text and passes the tree to ReadMap, which reads the sections in
 * turn with one shared DataReader. The small readers return a partly filled value after a failure,
 * so ReadMap tests the reader before it returns the map. Slopes are worked out into rotated boxes
 * and join the ordinary ones. Further objects are read by ReadObject, whose errors travel
 * separately from the reader's.
 */
#include "content/map_reader.h"

#include <cmath>

#include "content/data_reader.h"
#include "content/object_reader.h"
#include "engine/core/data.h"
#include "engine/math/mathf.h"

namespace content {
namespace {

// The steepest rise a slope may have: about 5.67 units up for each unit sideways.
constexpr float kMaxSlopeDegrees = 80;

bool Positive(engine::Vec3 v) { return v.x > 0 && v.y > 0 && v.z > 0; }

MapBox ReadBox(DataReader& r, const engine::Data& d, const std::string& path, std::string_view defaultName) {
  MapBox box;
  if (!r.ExpectTable(d, path, {"name", "position", "rotation", "size", "tag"})) return box;
  box.name = r.String(d, path, "name", false, std::string(defaultName));
  box.position = r.Vec3(d, path, "position", true);
  box.eulerAngles = r.Vec3(d, path, "rotation", false);
  box.size = r.Vec3(d, path, "size", true);
  box.tag = r.String(d, path, "tag", false, "Untagged");
  // The size is judged only after a clean read, since a failed one holds the zero fallback.
  if (r.Ok() && !Positive(box.size)) r.Fail(DataReader::Join(path, "size"), "every side must be above 0");
  return box;
}

// A ramp from the centre of its lower edge to the centre of its upper edge; its top face runs
// through both points.
MapBox ReadSlope(DataReader& r, const engine::Data& d, const std::string& path, std::string_view defaultName) {
  MapBox box;
  if (!r.ExpectTable(d, path, {"name", "from", "to", "width", "thickness", "tag"})) return box;
  box.name = r.String(d, path, "name", false, std::string(defaultName));
  const engine::Vec3 from = r.Vec3(d, path, "from", true);
  const engine::Vec3 to = r.Vec3(d, path, "to", true);
  const float width = static_cast<float>(r.Number(d, path, "width", true));
  const float thickness = static_cast<float>(r.Number(d, path, "thickness", false, 0.2));
  box.tag = r.String(d, path, "tag", false, "Untagged");
  // The geometry below needs real end points; fallbacks would put both at the origin.
  if (!r.Ok()) return box;
  const engine::Vec3 run = to - from;
  const float horizontal = std::sqrt(run.x * run.x + run.z * run.z);
  const float length = std::sqrt(horizontal * horizontal + run.y * run.y);
  if (width <= 0 || thickness <= 0) {
    r.Fail(path, "width and thickness must be above 0");
    return box;
  }
  // Steepness is taken from the absolute rise, so ramps may go up or down. Equal or vertically
  // stacked points have no sideways run, and so no direction to turn the box to. A run of (0, 3,
  // 4) has horizontal 4 and an angle of about 36.9 degrees, which passes.
  if (horizontal <= 0 || std::atan2(std::fabs(run.y), horizontal) * engine::math::kRad2Deg > kMaxSlopeDegrees) {
    r.Fail(path, "a slope must run sideways and be less steep than 80 degrees");
    return box;
  }
  // Yaw is measured from the z axis toward x: a run along +z gives 0 and one along +x gives 90.
  const float yaw = std::atan2(run.x, run.z) * engine::math::kRad2Deg;
  // Positive pitch turns forward down, so a rising ramp has a negative pitch.
  const float pitch = -std::atan2(run.y, horizontal) * engine::math::kRad2Deg;
  box.eulerAngles = {pitch, yaw, 0};
  // The box's z side lies along the ramp, so it takes the sloped length, not the horizontal one: 5
  // for a run of (0, 3, 4).
  box.size = {width, thickness, length};
  const engine::Quat rotation = engine::math::Euler(pitch, yaw, 0);
  const engine::Vec3 up = rotation * engine::Vec3(0, 1, 0);
  // The midpoint of the two ends lies on the top face, so the centre sits half the thickness below
  // it along the box's own up axis. From (0, 0, 0) to (0, 3, 4) with thickness 0.2, up is (0, 0.8,
  // -0.6) and the centre is (0, 1.42, 2.06).
  box.position = (from + to) * 0.5f - up * (thickness * 0.5f);
  return box;
}

MapPoint ReadPoint(DataReader& r, const engine::Data& d, const std::string& path, std::string_view defaultName,
                   bool nameRequired) {
  MapPoint point;
  if (!r.ExpectTable(d, path, {"name", "position", "rotation"})) return point;
  point.name = r.String(d, path, "name", nameRequired, std::string(defaultName));
  point.position = r.Vec3(d, path, "position", true);
  point.eulerAngles = r.Vec3(d, path, "rotation", false);
  // Catches a name given as an empty string, which the required check lets through.
  if (r.Ok() && point.name.empty()) r.Fail(DataReader::Join(path, "name"), "must not be empty");
  return point;
}

MapLook ReadLook(DataReader& r, const engine::Data& d) {
  // Starts from MapLook's defaults and passes them as fallbacks, so a field left out keeps its
  // default.
  MapLook look;
  const std::string path = "look";
  if (!r.ExpectTable(d, path, {"sky", "ambient", "fog", "sun"})) return look;
  look.sky = r.Color(d, path, "sky", false, look.sky);
  look.ambient = r.Color(d, path, "ambient", false, look.ambient);
  if (const engine::Data* fog = d.Find("fog"); fog != nullptr && r.Ok()) {
    const std::string fogPath = DataReader::Join(path, "fog");
    if (r.ExpectTable(*fog, fogPath, {"color", "start", "end"})) {
      // The presence of a fog object is what turns fog on; there is no separate switch. Its colour
      // falls back to the sky colour, so sky has to be read before this.
      look.fog = true;
      look.fogColor = r.Color(*fog, fogPath, "color", false, look.sky);
      look.fogStart = static_cast<float>(r.Number(*fog, fogPath, "start", true));
      look.fogEnd = static_cast<float>(r.Number(*fog, fogPath, "end", true));
      // Equal start and end are refused, and the end must also stay below 1e6. Start 0 with end 50
      // passes.
      if (r.Ok() && !(look.fogStart >= 0 && look.fogEnd > look.fogStart && look.fogEnd < 1e6f))
        r.Fail(fogPath, "needs 0 <= start < end");
    }
  }
  if (const engine::Data* sun = d.Find("sun"); sun != nullptr && r.Ok()) {
    const std::string sunPath = DataReader::Join(path, "sun");
    if (r.ExpectTable(*sun, sunPath, {"rotation", "color", "intensity", "cycle"})) {
      look.sunRotation = r.Vec3(*sun, sunPath, "rotation", false, look.sunRotation);
      look.sunColor = r.Color(*sun, sunPath, "color", false, look.sunColor);
      look.sunIntensity = static_cast<float>(r.Number(*sun, sunPath, "intensity", false, look.sunIntensity));
      if (r.Ok() && !(look.sunIntensity >= 0 && look.sunIntensity <= 8))
        r.Fail(DataReader::Join(sunPath, "intensity"), "must be 0 to 8");
      if (const engine::Data* cycle = sun->Find("cycle"); cycle != nullptr && r.Ok()) {
        // The cycle is kept as raw data: only its being an object is checked here, not its fields.
        if (cycle->IsTable()) look.cycle = *cycle;
        else r.Fail(DataReader::Join(sunPath, "cycle"), "expected an object");
      }
    }
  }
  return look;
}

// Reads a list that must be present, though it may be empty. Paths count from 0 and default names
// from 1, so the first box is "boxes[0]" in errors and "Box1" by name. Reading stops at the first
// failure, but the failed element is still appended, so the result counts only while the reader is
// Ok.
template <class T, class ReadOne>
std::vector<T> ReadList(DataReader& r, const engine::Data& d, std::string_view key, std::string_view namePrefix,
                        ReadOne readOne) {
  std::vector<T> out;
  const engine::Data::List& list = r.List(d, {}, key, true);
  for (std::size_t i = 0; i < list.size() && r.Ok(); ++i)
    out.push_back(readOne(list[i], DataReader::Index(key, i), std::string(namePrefix) + std::to_string(i + 1)));
  return out;
}

}  // namespace

std::optional<MapData> ReadMap(const engine::Data& d, std::string_view what, std::string* error,
                               const engine::ComponentTypes* types) {
  DataReader r{std::string(what)};
  MapData map;
  if (r.ExpectTable(d, {},
                    {"name", "preview", "previewCeiling", "boxes", "slopes", "ladders", "welcomeCamera", "buySpots",
                     "spawnPoints", "look", "objects"})) {
    map.name = r.String(d, {}, "name", true);
    if (r.Ok() && map.name.empty()) r.Fail("name", "must not be empty");
    map.preview = r.String(d, {}, "preview", false);
    map.previewCeiling = static_cast<float>(r.Number(d, {}, "previewCeiling", false, map.previewCeiling));
    map.boxes = ReadList<MapBox>(
        r, d, "boxes", "Box",
        [&](const engine::Data& e, const std::string& p, const std::string& n) { return ReadBox(r, e, p, n); });
    // ReadList demands its key, so the optional slopes are looked up first. They are appended
    // after the plain boxes, and from there on nothing marks them as slopes.
    if (d.Find("slopes") != nullptr) {
      auto slopes = ReadList<MapBox>(
          r, d, "slopes", "Slope",
          [&](const engine::Data& e, const std::string& p, const std::string& n) { return ReadSlope(r, e, p, n); });
      map.boxes.insert(map.boxes.end(), slopes.begin(), slopes.end());
    }
    map.ladders = ReadList<MapBox>(
        r, d, "ladders", "Ladder",
        [&](const engine::Data& e, const std::string& p, const std::string& n) { return ReadBox(r, e, p, n); });
    // After an earlier failure the pointer is null for that reason alone, hence the second Ok test
    // before calling the camera missing.
    if (const engine::Data* camera = r.Ok() ? d.Find("welcomeCamera") : nullptr)
      map.welcomeCamera = ReadPoint(r, *camera, "welcomeCamera", "WelcomeCamera", false);
    else if (r.Ok()) r.Fail("welcomeCamera", "missing");
    // The name is fixed, whatever the file gives.
    map.welcomeCamera.name = "WelcomeCamera";
    map.buySpots = ReadList<MapPoint>(r, d, "buySpots", "BuySpot",
                                      [&](const engine::Data& e, const std::string& p, const std::string& n) {
                                        return ReadPoint(r, e, p, n, false);
                                      });
    // Spawn points must carry their own names. The empty prefix would make defaults such as "1",
    // but a missing name is an error.
    map.spawnPoints = ReadList<MapPoint>(
        r, d, "spawnPoints", "",
        [&](const engine::Data& e, const std::string& p, const std::string& n) { return ReadPoint(r, e, p, n, true); });
    if (const engine::Data* look = r.Ok() ? d.Find("look") : nullptr) map.look = ReadLook(r, *look);
    const engine::Data::List& objects = r.List(d, {}, "objects", false);
    for (std::size_t i = 0; i < objects.size() && r.Ok(); ++i) {
      // ReadObject reports into its own string, already prefixed with the source and index, so its
      // message is passed on directly instead of through the reader.
      std::string objectError;
      auto described =
          ReadObject(objects[i], std::string(what) + ": " + DataReader::Index("objects", i), types, &objectError);
      if (!described) {
        if (error != nullptr) *error = objectError;
        return std::nullopt;
      }
      map.objects.push_back(std::move(*described));
    }
  }
  if (!r.Ok()) {
    if (error != nullptr) *error = r.Error();
    return std::nullopt;
  }
  return map;
}

std::optional<MapData> ParseMap(std::string_view json, std::string_view what, std::string* error,
                                const engine::ComponentTypes* types) {
  std::string parseError;
  std::optional<engine::Data> data = engine::Data::Parse(json, &parseError);
  if (!data) {
    // The parser's message gets the source name in front, as the reader's errors do; error may be
    // null when the caller wants no text.
    if (error != nullptr) *error = std::string(what) + ": " + parseError;
    return std::nullopt;
  }
  return ReadMap(*data, what, error, types);
}

}  // namespace content
