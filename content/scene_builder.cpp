#include "content/scene_builder.h"

#include "engine/core/engine.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/render/light.h"
#include "engine/render/mesh_library.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/scene_lighting.h"

namespace content {
namespace {

engine::GameObject* Child(engine::Engine& engine, engine::GameObject& parent, const std::string& name) {
  return engine.CreateObject(name, &parent.GetTransform());
}

void Place(engine::GameObject& object, engine::Vec3 position, engine::Vec3 eulerAngles) {
  object.GetTransform().SetLocalPosition(position);
  object.GetTransform().SetLocalRotation(engine::math::Euler(eulerAngles));
}

engine::GameObject* Box(engine::Engine& engine, engine::GameObject& parent, const MapBox& box) {
  engine::GameObject* o = Child(engine, parent, box.name);
  o->SetTag(box.tag);
  Place(*o, box.position, box.eulerAngles);
  o->AddComponent<engine::BoxCollider>()->SetSize(box.size);
  return o;
}

// What the eye sees of a solid box: a unit cube scaled to its size on a child, so the box's own
// transform (which physics and attached effects read) keeps a scale of one.
void Visual(engine::Engine& engine, engine::GameObject& box, const MapBox& data, const SurfaceLooks& looks) {
  const SurfaceLook* look = looks.ForTag(data.tag);
  if (look == nullptr) return;
  engine::GameObject* visual = Child(engine, box, std::string(kVisualName));
  visual->GetTransform().SetLocalScale(data.size);
  auto* renderer = visual->AddComponent<engine::MeshRenderer>();
  renderer->SetMesh(engine::kBoxMesh);
  renderer->SetSharedMaterial(SurfaceMaterialName(look->tag));
}

void Lighting(engine::Engine& engine, const MapLook& look) {
  engine::GameObject* sun = engine.CreateObject(std::string(kSunName));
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

void Points(engine::Engine& engine, engine::GameObject& group, const std::vector<MapPoint>& points) {
  for (const MapPoint& p : points) Place(*Child(engine, group, p.name), p.position, p.eulerAngles);
}

}  // namespace

void BuildObjectScene(engine::Engine& engine, const ObjectScene& scene) {
  for (const engine::ObjectSpec& described : scene.objects) {
    const engine::ObjectTemplate tmpl{scene.name + "/" + described.name, described};
    engine.Instantiate(tmpl, described.position, engine::math::Euler(described.eulerAngles));
  }
}

engine::GameObject* BuildMap(engine::Engine& engine, const MapData& map, const SurfaceLooks& looks) {
  engine::GameObject* geometry = engine.CreateObject("Geometry");
  for (const MapBox& box : map.boxes) Visual(engine, *Box(engine, *geometry, box), box, looks);
  Lighting(engine, map.look);

  engine::GameObject* points = engine.CreateObject("_ReferencePoints");
  Place(*Child(engine, *points, "WelcomeCamera"), map.welcomeCamera.position, map.welcomeCamera.eulerAngles);
  Points(engine, *Child(engine, *points, "BuySpots"), map.buySpots);
  engine::GameObject* ladders = Child(engine, *points, "Ladders");
  for (const MapBox& ladder : map.ladders) Box(engine, *ladders, ladder);
  Points(engine, *Child(engine, *points, "SpawnPoints"), map.spawnPoints);
  return points;
}

}  // namespace content
