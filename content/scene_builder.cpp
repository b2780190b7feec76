#include "content/scene_builder.h"

#include "engine/core/engine.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"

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

engine::GameObject* BuildMap(engine::Engine& engine, const MapData& map) {
  engine::GameObject* geometry = engine.CreateObject("Geometry");
  for (const MapBox& box : map.boxes) Box(engine, *geometry, box);

  engine::GameObject* points = engine.CreateObject("_ReferencePoints");
  Place(*Child(engine, *points, "WelcomeCamera"), map.welcomeCamera.position, map.welcomeCamera.eulerAngles);
  Points(engine, *Child(engine, *points, "BuySpots"), map.buySpots);
  engine::GameObject* ladders = Child(engine, *points, "Ladders");
  for (const MapBox& ladder : map.ladders) Box(engine, *ladders, ladder);
  Points(engine, *Child(engine, *points, "SpawnPoints"), map.spawnPoints);
  return points;
}

}  // namespace content
