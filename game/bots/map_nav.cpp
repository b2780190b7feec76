/*
 * Turns the loaded map into a walking graph from two passes over the scene. The bounds of solid
 * boxes without a rigidbody give the area to scan, and each ladder's box and facing give a pair of
 * standing points. Both go to NavGraph::Build with a probe that answers its questions about
 * floors, headroom and open lines through physics queries.
 */
#include "game/bots/map_nav.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/geometry/shapes.h"
#include "engine/physics/physics.h"
#include "game/player/ladder_script.h"

namespace game::bots {
namespace {

constexpr float kWalkableNormal = 0.7f;  // surfaces steeper than about 45 degrees are walls
constexpr float kBodyRadius = 0.35f;
constexpr float kLadderStandOff = 0.6f;  // from the ladder's face to where a soldier stands

class PhysicsProbe final : public NavProbe {
 public:
  explicit PhysicsProbe(engine::Physics& physics) : physics_(physics) {}

  std::vector<float> Floors(float x, float z, float top, float bottom) const override {
    std::vector<float> out;
    const std::vector<engine::RaycastHit> hits = physics_.RaycastAll(
        {x, top, z}, {0, -1, 0}, top - bottom, engine::kDefaultRaycastLayers, engine::QueryTriggers::Ignore);
    // A floor less than 5 cm below the last one kept is merged into it: tops at 3.00 and 2.98 give
    // only 3.00. This relies on the hits coming nearest first, that is from the top down.
    for (const engine::RaycastHit& hit : hits)
      if (hit.normal.y >= kWalkableNormal && (out.empty() || out.back() - hit.point.y > 0.05f))
        out.push_back(hit.point.y);
    return out;
  }

  // Room for the body from just above the feet to above the head.
  bool Standable(engine::Vec3 floor) const override {
    // Two spheres of radius 0.35 cover 0.40 to 1.80 above the floor, so anything lower than 0.40
    // does not block the spot.
    for (const float h : {0.75f, 1.45f})
      if (!physics_
               .OverlapSphere(floor + engine::Vec3{0, h, 0}, kBodyRadius, engine::kDefaultRaycastLayers,
                              engine::QueryTriggers::Ignore)
               .empty())
        return false;
    return true;
  }

  bool Clear(engine::Vec3 a, engine::Vec3 b) const override {
    const engine::Vec3 d = b - a;
    const float length = glm::length(d);
    // Points this close have no usable direction, and dividing by the length would give NaN.
    if (length < 1e-4f) return true;
    return !physics_.Raycast(a, d / length, length, engine::kDefaultRaycastLayers, engine::QueryTriggers::Ignore);
  }

 private:
  engine::Physics& physics_;
};

}  // namespace

NavGraph BuildMapNavGraph(engine::Engine& engine) {
  NavArea area;
  bool any = false;
  for (const engine::BoxCollider* box : engine.FindObjectsOfType<engine::BoxCollider>()) {
    if (box->IsTrigger() || box->AttachedRigidbody() != nullptr) continue;
    const engine::physics::Aabb b = box->Bounds();
    // The first box seeds the area; growing from the zeroed defaults would pull the origin into
    // every map.
    if (!any) {
      area.minX = b.min.x, area.maxX = b.max.x, area.minZ = b.min.z, area.maxZ = b.max.z;
      area.bottom = b.min.y, area.top = b.max.y;
      any = true;
      continue;
    }
    area.minX = std::min(area.minX, b.min.x), area.maxX = std::max(area.maxX, b.max.x);
    area.minZ = std::min(area.minZ, b.min.z), area.maxZ = std::max(area.maxZ, b.max.z);
    area.bottom = std::min(area.bottom, b.min.y), area.top = std::max(area.top, b.max.y);
  }
  if (!any) return {};
  // The margin starts the downward rays above the highest roof and ends them below the lowest
  // floor.
  area.top += 1;
  area.bottom -= 1;

  std::vector<LadderSpan> ladders;
  for (const LadderScript* ladder : engine.FindObjectsOfType<LadderScript>()) {
    const auto* box = ladder->GetComponent<engine::BoxCollider>();
    if (box == nullptr) continue;
    const engine::physics::Aabb b = box->Bounds();
    const engine::Transform& t = ladder->GetTransform();
    engine::Vec3 into = t.Forward();
    into.y = 0;
    // A ladder whose forward points straight up or down has no flat facing to place its ends by.
    if (glm::length(into) < 1e-3f) continue;
    into = glm::normalize(into);
    const engine::Vec3 centre = (b.min + b.max) * 0.5f;
    // A box 0.2 deep facing +z gives 0.1, so the ends stand 0.7 from the centre: the bottom behind
    // it, the top in front.
    const float halfDepth = 0.5f * std::abs(glm::dot(b.max - b.min, into));
    LadderSpan span;
    span.bottom = centre - into * (halfDepth + kLadderStandOff);
    span.bottom.y = b.min.y;
    span.top = centre + into * (halfDepth + kLadderStandOff);
    span.top.y = b.max.y;
    ladders.push_back(span);
  }
  return NavGraph::Build(area, PhysicsProbe(engine.Get<engine::Physics>()), ladders);
}

}  // namespace game::bots
