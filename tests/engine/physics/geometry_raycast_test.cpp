// Rays against single shapes, checked against hand-computed hits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/physics/geometry/raycast.h"
#include "geometry_test_util.h"

namespace engine::physics {
namespace {

// Runs a table of rays against single spheres, capsules and boxes through RayShape, then checks
// RayAabb on its own. Each table row becomes one named test: the ray is normalised and cast, and
// on a hit the distance, the normal and the hit point are checked. The point check feeds the
// result back into the shape's own ContainsPoint, so the two functions must agree on where the
// surface lies. The shapes are shared constants and no test changes them.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Distance and normal are read just for rows that expect a hit, so rows that expect a miss leave
// them at their defaults.
struct RayCase {
  std::string name;
  Shape shape;
  Vec3 origin;
  Vec3 direction;  // normalised by the test
  float maxDistance;
  bool hits;
  float distance = 0;
  Vec3 normal{0, 0, 0};
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in failure
// messages instead of its raw bytes.
void PrintTo(const RayCase& c, std::ostream* os) { *os << c.name; }

class RayShapeTest : public ::testing::TestWithParam<RayCase> {};

TEST_P(RayShapeTest, HitsWhereExpected) {
  const RayCase& c = GetParam();
  // Without this, a row such as {1, 0, 1}, of length sqrt(2), would scale the reported distance
  // and could not be compared with world units.
  Ray ray{c.origin, glm::normalize(c.direction)};
  RayHit hit;
  ASSERT_EQ(RayShape(ray, c.maxDistance, c.shape, hit), c.hits);
  // After an expected miss there is no hit to compare, so the row ends here.
  if (!c.hits) return;
  EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
  EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-4f);
  EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-4f);
  EXPECT_NEAR(hit.normal.z, c.normal.z, 1e-4f);
  // The hit point lies on the surface: just outside it is free, a step towards the centre is not.
  Vec3 p = ray.origin + ray.direction * hit.distance;
  // The offset of 1e-3 is ten times the distance tolerance, so a hit accepted above cannot land on
  // the wrong side through rounding alone.
  EXPECT_FALSE(c.shape.ContainsPoint(p + hit.normal * 1e-3f));
  EXPECT_TRUE(c.shape.ContainsPoint(p + (c.shape.center - p) * 1e-3f));
}

// Spans z from 4 to 6. A ray offset by 0.6 meets it sqrt(1 - 0.36) = 0.8 before the centre plane,
// hence 5 - 0.8 in the table.
const Shape kSphere = Shape::MakeSphere({0, 0, 5}, 1);
// Upright capsule, segment y in [1, 3], radius 0.5, at x = 4.
const Shape kCapsule = Shape::MakeCapsule({4, 1, 0}, {4, 3, 0}, 0.5f);
// Unit cube with half extents (1, 0.5, 2), turned 90 degrees about y: world half extents (2, 0.5, 1).
const Shape kTurnedBox = Shape::MakeBox({0, 0, 10}, Turn(0, 90, 0), {1, 0.5f, 2});
// Box turned 45 degrees about y: its corner faces the -z direction.
const Shape kDiamond = Shape::MakeBox({0, 0, 0}, Turn(0, 45, 0), {1, 1, 1});

// Rays that start inside a shape are expected to miss. For the oblique capsule the ray is 0.3 off
// the axis, so it meets the cap sqrt(0.25 - 0.09) = 0.4 below the cap centre at y = 1: distance 6
// - 0.4, normal (0.3, -0.4) / 0.5. The diamond's slanted face satisfies x - z = sqrt(2), so at x =
// 0.5 it lies at z = -0.914, which is 4.086 from the start.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RayShapeTest,
    ::testing::Values(
        RayCase{"sphere_front", kSphere, {0, 0, 0}, {0, 0, 1}, kInf, true, 4, {0, 0, -1}},
        RayCase{"sphere_oblique", kSphere, {0, 0.6f, 0}, {0, 0, 1}, kInf, true, 5 - 0.8f, {0, 0.6f, -0.8f}},
        RayCase{"sphere_grazing_inside",
                kSphere,
                {0, 0.999f, 0},
                {0, 0, 1},
                kInf,
                true,
                5 - std::sqrt(1 - 0.999f * 0.999f),
                {0, 0.999f, -std::sqrt(1 - 0.999f * 0.999f)}},
        RayCase{"sphere_grazing_outside", kSphere, {0, 1.001f, 0}, {0, 0, 1}, kInf, false},
        RayCase{"sphere_from_inside", kSphere, {0, 0, 5.5f}, {0, 0, 1}, kInf, false},
        RayCase{"sphere_behind", kSphere, {0, 0, 7}, {0, 0, 1}, kInf, false},
        RayCase{"sphere_short", kSphere, {0, 0, 0}, {0, 0, 1}, 3.99f, false},
        RayCase{"sphere_just_reaches", kSphere, {0, 0, 0}, {0, 0, 1}, 4.0f, true, 4, {0, 0, -1}},
        RayCase{"capsule_side", kCapsule, {0, 2, 0}, {1, 0, 0}, kInf, true, 3.5f, {-1, 0, 0}},
        RayCase{"capsule_top_cap", kCapsule, {4, 10, 0}, {0, -1, 0}, kInf, true, 6.5f, {0, 1, 0}},
        RayCase{
            "capsule_bottom_cap_oblique", kCapsule, {4.3f, -5, 0}, {0, 1, 0}, kInf, true, 6 - 0.4f, {0.6f, -0.8f, 0}},
        RayCase{"capsule_along_axis_outside", kCapsule, {4.6f, -5, 0}, {0, 1, 0}, kInf, false},
        RayCase{"capsule_from_inside", kCapsule, {4, 2, 0}, {1, 0, 0}, kInf, false},
        RayCase{"capsule_grazing",
                kCapsule,
                {0, 2, 0.499f},
                {1, 0, 0},
                kInf,
                true,
                4 - std::sqrt(0.25f - 0.499f * 0.499f),
                {-std::sqrt(0.25f - 0.499f * 0.499f) / 0.5f, 0, 0.998f}},
        RayCase{"capsule_grazing_miss", kCapsule, {0, 2, 0.501f}, {1, 0, 0}, kInf, false},
        RayCase{"capsule_max_distance", kCapsule, {0, 2, 0}, {1, 0, 0}, 3.4f, false},
        RayCase{"box_turned_front", kTurnedBox, {0, 0, 0}, {0, 0, 1}, kInf, true, 9, {0, 0, -1}},
        RayCase{"box_turned_side", kTurnedBox, {-5, 0, 10}, {1, 0, 0}, kInf, true, 3, {-1, 0, 0}},
        RayCase{"box_from_inside", kTurnedBox, {1.5f, 0, 10}, {1, 0, 0}, kInf, false},
        RayCase{"box_along_top_face", kTurnedBox, {-5, 0.5f, 10}, {1, 0, 0}, kInf, true, 3, {-1, 0, 0}},
        RayCase{"box_above_top_face", kTurnedBox, {-5, 0.501f, 10}, {1, 0, 0}, kInf, false},
        RayCase{"box_max_distance", kTurnedBox, {0, 0, 0}, {0, 0, 1}, 8.9f, false},
        RayCase{"box_diamond_face",
                kDiamond,
                {-5, 0, -5},
                {1, 0, 1},
                kInf,
                true,
                std::sqrt(50.0f) - 1,
                {-std::sqrt(0.5f), 0, -std::sqrt(0.5f)}},
        RayCase{"box_diamond_slanted_face",
                kDiamond,
                {0.5f, 0, -5},
                {0, 0, 1},
                kInf,
                true,
                5 - (std::sqrt(2.0f) - 0.5f),
                {std::sqrt(0.5f), 0, -std::sqrt(0.5f)}}),
    [](const ::testing::TestParamInfo<RayCase>& param) { return param.param.name; });

// Here a start inside the box counts as a hit at distance 0, unlike RayShape, which reports a
// miss.
TEST(RayAabbTest, EntersAtSlabAndHandlesAxisParallelRays) {
  Aabb box{{-1, -1, -1}, {1, 1, 1}};
  // Every direction used below has two zero components, whose plain reciprocals would not be
  // finite; SafeInverse prepares them before RayAabb sees them.
  auto cast = [&](Vec3 o, Vec3 d, float maxT, float& t) { return RayAabb(o, SafeInverse(d), maxT, box, t); };
  float t = -1;
  EXPECT_TRUE(cast({-5, 0, 0}, {1, 0, 0}, 10, t));
  EXPECT_FLOAT_EQ(t, 4);
  EXPECT_TRUE(cast({0, 0, 0}, {1, 0, 0}, 10, t));  // inside: enters at once
  EXPECT_FLOAT_EQ(t, 0);
  // The entry at 4 lies beyond the limit of 3.9.
  EXPECT_FALSE(cast({-5, 0, 0}, {1, 0, 0}, 3.9f, t));
  EXPECT_FALSE(cast({-5, 1.5f, 0}, {1, 0, 0}, 10, t));
  EXPECT_TRUE(cast({-5, 0.999f, 0}, {1, 0, 0}, 10, t));  // just inside the slab, running along it
  // The box lies wholly behind the start, so its entry and exit are both at negative distances.
  EXPECT_FALSE(cast({5, 0, 0}, {1, 0, 0}, 10, t));
}

}  // namespace
}  // namespace engine::physics
