/*
 * Creates the engine objects of a scene from data that was read before. BuildObjectScene only
 * instantiates described objects, while BuildBackdrop and BuildMap share Scenery, which makes the
 * boxes, the lighting and then the further objects. The two differ in whether the boxes get
 * colliders, and BuildMap adds a tree of named points for others to look up. The helpers keep
 * nothing between calls, and nothing here deletes the objects.
 */
#include "content/scene_builder.h"

#include "engine/core/engine.h"
#include "engine/core/object_template.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/render/light.h"
#include "engine/render/mesh_library.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/scene_lighting.h"
#include "game/ambience/day_night_cycle.h"

namespace content {
namespace {

engine::GameObject* Child(engine::Engine& engine, engine::GameObject& parent, const std::string& name) {
  return engine.CreateObject(name, &parent.GetTransform());
}

// Both values are relative to the parent object.
void Place(engine::GameObject& object, engine::Vec3 position, engine::Vec3 eulerAngles) {
  object.GetTransform().SetLocalPosition(position);
  object.GetTransform().SetLocalRotation(engine::math::Euler(eulerAngles));
}

// A box of the map; a solid one has its collider.
engine::GameObject* Box(engine::Engine& engine, engine::GameObject& parent, const MapBox& box, bool solid = true) {
  engine::GameObject* o = Child(engine, parent, box.name);
  o->SetTag(box.tag);
  Place(*o, box.position, box.eulerAngles);
  if (solid) o->AddComponent<engine::BoxCollider>()->SetSize(box.size);
  return o;
}

// What the eye sees of a solid box: a unit cube scaled to its size on a child, so the box's own
// transform (which physics and attached effects read) keeps a scale of one.
void Visual(engine::Engine& engine, engine::GameObject& box, const MapBox& data, const SurfaceLooks& looks) {
  const SurfaceLook* look = looks.ForTag(data.tag);
  // A tag without a look leaves the box undrawn, though it still exists and keeps its collider if
  // it has one.
  if (look == nullptr) return;
  engine::GameObject* visual = Child(engine, box, std::string(kVisualName));
  // The cube has sides of one, so a size of {4, 1, 2} as scale gives just that box, the same size
  // the collider gets in Box.
  visual->GetTransform().SetLocalScale(data.size);
  auto* renderer = visual->AddComponent<engine::MeshRenderer>();
  renderer->SetMesh(engine::kBoxMesh);
  // The renderer gets the material by name, so the material must be known under exactly what
  // SurfaceMaterialName gives for this tag.
  renderer->SetSharedMaterial(SurfaceMaterialName(look->tag));
}

// The sun; with a day and night cycle, the cycle on it (its fields from the map) and the moon
// beside it.
engine::GameObject* Sun(engine::Engine& engine, const MapLook& look) {
  // Without a cycle the sun is a bare object, and Lighting supplies its components.
  if (!look.cycle) return engine.CreateObject(std::string(kSunName));
  engine::ObjectSpec sun;
  sun.name = std::string(kSunName);
  // A copy, because the map is const and the moon's name may have to be added.
  engine::Data fields = *look.cycle;
  // Only fills a gap: a "moon" given by the map wins over the child made below.
  if (fields.Find("moon") == nullptr) fields.Set("moon", engine::Data(std::string(kMoonName)));
  sun.components.push_back({.type = std::string(game::DayNightCycle::kTypeName), .fields = std::move(fields)});
  engine::ObjectSpec moon;
  moon.name = std::string(kMoonName);
  moon.components.push_back({.type = "Light"});
  sun.children.push_back(std::move(moon));
  // The rotation passed here does not last, as Lighting sets the sun's own right afterwards.
  return engine.Instantiate(engine::ObjectTemplate{std::string(kSunName), std::move(sun)}, {0, 0, 0}, {1, 0, 0, 0});
}

// Light and SceneLighting are added to whatever Sun returns, so with a cycle they join an object
// that was already instantiated with its DayNightCycle. The map's values are set after each
// component is added.
void Lighting(engine::Engine& engine, const MapLook& look) {
  engine::GameObject* sun = Sun(engine, look);
  sun->GetTransform().SetLocalRotation(engine::math::Euler(look.sunRotation));
  auto* light = sun->AddComponent<engine::Light>();
  light->type = engine::Light::Kind::Directional;
  light->color = look.sunColor;
  light->intensity = look.sunIntensity;
  auto* lighting = sun->AddComponent<engine::SceneLighting>();
  lighting->skyColor = look.sky;
  lighting->ambientColor = look.ambient;
  lighting->fog.enabled = look.fog;
  lighting->fog.mode = engine::FogMode::Linear;
  lighting->fog.color = look.fogColor;
  lighting->fog.start = look.fogStart;
  lighting->fog.end = look.fogEnd;
}

// Each point becomes an object with a name and a pose but no components.
void Points(engine::Engine& engine, engine::GameObject& group, const std::vector<MapPoint>& points) {
  for (const MapPoint& p : points) Place(*Child(engine, group, p.name), p.position, p.eulerAngles);
}

void Objects(engine::Engine& engine, const std::string& owner, const std::vector<engine::ObjectSpec>& objects) {
  for (const engine::ObjectSpec& described : objects) {
    // The owner's name goes in front, so a map "yard" with an object "Crate" gives the template
    // "yard/Crate" and equal object names in different scenes stay apart.
    const engine::ObjectTemplate tmpl{owner + "/" + described.name, described};
    engine.Instantiate(tmpl, described.position, engine::math::Euler(described.eulerAngles));
  }
}

// What the eye sees of a map: its boxes, lighting and further objects.
void Scenery(engine::Engine& engine, const MapData& map, const SurfaceLooks& looks, bool solid) {
  engine::GameObject* geometry = engine.CreateObject("Geometry");
  // The box object is made even when it is not solid, since its visual child takes its position
  // and rotation from it.
  for (const MapBox& box : map.boxes) Visual(engine, *Box(engine, *geometry, box, solid), box, looks);
  Lighting(engine, map.look);
  Objects(engine, map.name, map.objects);
}

}  // namespace

void BuildObjectScene(engine::Engine& engine, const ObjectScene& scene) { Objects(engine, scene.name, scene.objects); }

void BuildBackdrop(engine::Engine& engine, const MapData& map, const SurfaceLooks& looks) {
  Scenery(engine, map, looks, false);
}

engine::GameObject* BuildMap(engine::Engine& engine, const MapData& map, const SurfaceLooks& looks) {
  Scenery(engine, map, looks, true);

  engine::GameObject* points = engine.CreateObject("_ReferencePoints");
  Place(*Child(engine, *points, "WelcomeCamera"), map.welcomeCamera.position, map.welcomeCamera.eulerAngles);
  Points(engine, *Child(engine, *points, "BuySpots"), map.buySpots);
  engine::GameObject* ladders = Child(engine, *points, "Ladders");
  // Ladders go through Box alone: they get a tag and a collider but no visual, so what a player
  // sees of them must come from the map's other boxes or objects.
  for (const MapBox& ladder : map.ladders) Box(engine, *ladders, ladder);
  Points(engine, *Child(engine, *points, "SpawnPoints"), map.spawnPoints);
  return points;
}

}  // namespace content
