// Distances, contacts and sweeps between shapes: hand-computed cases, then randomised pairs
// checked against sampling, which catches wrong closest points, missed contacts and tunnelling.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/physics/geometry/distance.h"
#include "engine/physics/geometry/sweep.h"
#include "geometry_test_util.h"

namespace engine::physics {
namespace {

// The last argument is half extents, so the box is 2 wide and its faces lie at -1 and 1 on each
// axis.
const Shape kUnitBox = Shape::MakeBox({0, 0, 0}, Quat(1, 0, 0, 0), {1, 1, 1});

// Cores are what remains without the radius: a sphere's centre, a capsule's segment, the whole
// box. The expected values therefore ignore the radii: in point_face the centre at x = 3 is 2 away
// from the face at 1, though the sphere has radius 0.5. In box_corner_to_face the turned box
// reaches back to 4 - sqrt(2), which leaves 3 - sqrt(2) to the face.
TEST(CoreDistanceTest, HandComputedPairs) {
  struct Case {
    const char* name;
    Shape a, b;
    float distance;
  };
  const Case cases[] = {
      {"point_face", Shape::MakeSphere({3, 0, 0}, 0.5f), kUnitBox, 2},
      {"point_edge", Shape::MakeSphere({3, 3, 0}, 0.5f), kUnitBox, std::sqrt(8.0f)},
      {"point_corner", Shape::MakeSphere({2, 2, 2}, 0.5f), kUnitBox, std::sqrt(3.0f)},
      {"skew_segments", Shape::MakeCapsule({-1, 0, 0}, {1, 0, 0}, 0.1f),
       Shape::MakeCapsule({0, 2, -1}, {0, 2, 1}, 0.1f), 2},
      {"parallel_segments", Shape::MakeCapsule({-1, 0, 0}, {1, 0, 0}, 0.1f),
       Shape::MakeCapsule({0, 0, 3}, {5, 0, 3}, 0.1f), 3},
      {"segment_over_face", Shape::MakeCapsule({-0.5f, 2, 0}, {0.5f, 2, 0}, 0.1f), kUnitBox, 1},
      {"segment_across_edge", Shape::MakeCapsule({2, 2, -3}, {2, 2, 3}, 0.1f), kUnitBox, std::sqrt(2.0f)},
      {"box_corner_to_face", Shape::MakeBox({4, 0, 0}, Turn(0, 0, 45), {1, 1, 1}), kUnitBox, 3 - std::sqrt(2.0f)},
      {"box_face_to_face_turned", Shape::MakeBox({0, 5, 0}, Turn(0, 30, 0), {1, 1, 1}), kUnitBox, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoreDistance d = DistanceBetweenCores(c.a, Vec3(0), c.b);
    ASSERT_FALSE(d.intersecting);
    EXPECT_NEAR(d.distance, c.distance, 1e-4f);
    // Only the gap between the two points is checked, not where they are, because parallel
    // segments and parallel faces have many equally close pairs.
    EXPECT_NEAR(glm::length(d.onA - d.onB), c.distance, 1e-4f);
  }
  // The offset moves A before measuring.
  CoreDistance moved = DistanceBetweenCores(Shape::MakeSphere({3, 0, 0}, 1), Vec3(-1.5f, 0, 0), kUnitBox);
  // The offset brings the centre from x = 3 to 1.5, which is 0.5 from the face.
  EXPECT_NEAR(moved.distance, 0.5f, 1e-5f);
  // The centre itself lies in the box here; overlapping radii alone would not count as
  // intersecting cores.
  EXPECT_TRUE(DistanceBetweenCores(Shape::MakeSphere({0.5f, 0, 0}, 1), Vec3(0), kUnitBox).intersecting);
}

TEST(CoreDistanceTest, ClosestPointsOverAFaceUpToItsEdges) {
  // Over the top face the nearest points are the lowest end and its projection; past an edge
  // they move onto the edge, where a segment may come nearer than its end; a box named first
  // gives its own point first.
  const Shape turned = Shape::MakeBox({2, 0, -1}, Turn(0, 30, 20), {1, 0.5f, 2});
  // The turned box's own y axis; its half extent there is 0.5, so a point 2.5 along it from the
  // centre is 2 above the face.
  const Vec3 up = turned.axis[1];
  struct Case {
    const char* name;
    Shape a, b;
    float distance;
    Vec3 onA, onB;
  };
  // In lower_end_past_edge the segment runs by (-3.5, 2.5) from (1.5, 1.5), and the point nearest
  // to the edge at (1, 1) lies 1/37 of the way along, at (52/37, 58/37). That is about 0.698 from
  // the edge, while the end itself is about 0.707 away, so an answer that stops at the end fails.
  const Case cases[] = {
      {"point_over_centre", Shape::MakeSphere({0, 3, 0}, 0.2f), kUnitBox, 2, {0, 3, 0}, {0, 1, 0}},
      {"point_inside_edge",
       Shape::MakeSphere({0.999f, 3, 0.5f}, 0.2f),
       kUnitBox,
       2,
       {0.999f, 3, 0.5f},
       {0.999f, 1, 0.5f}},
      {"point_past_edge", Shape::MakeSphere({1.5f, 3, 0}, 0.2f), kUnitBox, std::sqrt(4.25f), {1.5f, 3, 0}, {1, 1, 0}},
      {"upright_capsule",
       Shape::MakeCapsule({0.3f, 1.5f, -0.2f}, {0.3f, 3.5f, -0.2f}, 0.5f),
       kUnitBox,
       0.5f,
       {0.3f, 1.5f, -0.2f},
       {0.3f, 1, -0.2f}},
      {"leaning_capsule", Shape::MakeCapsule({3, 5, 0}, {0.5f, 2, 0}, 0.1f), kUnitBox, 1, {0.5f, 2, 0}, {0.5f, 1, 0}},
      {"lower_end_past_edge",
       Shape::MakeCapsule({1.5f, 1.5f, 0}, {-2, 4, 0}, 0.1f),
       kUnitBox,
       std::sqrt(666.0f) / 37,
       {52.0f / 37, 58.0f / 37, 0},
       {1, 1, 0}},
      {"box_first", kUnitBox, Shape::MakeSphere({0, 0, -4}, 1), 3, {0, 0, -1}, {0, 0, -4}},
      {"turned_box", Shape::MakeSphere(turned.center + up * 2.5f, 0.1f), turned, 2, turned.center + up * 2.5f,
       turned.center + up * 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CoreDistance d = DistanceBetweenCores(c.a, Vec3(0), c.b);
    ASSERT_FALSE(d.intersecting);
    EXPECT_NEAR(d.distance, c.distance, 1e-5f);
    // Each of these cases has a single closest pair, so the points themselves can be compared, in
    // the order the shapes were passed.
    EXPECT_NEAR(glm::length(d.onA - c.onA), 0, 1e-5f);
    EXPECT_NEAR(glm::length(d.onB - c.onB), 0, 1e-5f);
  }
}

// Unlike the core distance, the separation takes the radii off and goes negative when the shapes
// overlap. The normal points from the second shape towards the first, the way the first has to
// move to get free.
TEST(ShapeContactTest, SeparationNormalAndPenetration) {
  struct Case {
    const char* name;
    Shape a, b;
    float separation;
    Vec3 normal;
  };
  // When the core is inside, the depth is the way out to the nearest face plus the radius:
  // sphere_centre_inside has 0.2 to the face at x = 1 and a radius of 1, giving -1.2. In
  // capsules_crossing the segments are 0.1 apart and the radii add up to 0.6, giving -0.5.
  const Case cases[] = {
      {"sphere_apart", Shape::MakeSphere({3, 0, 0}, 1), kUnitBox, 1, {1, 0, 0}},
      {"sphere_sunk", Shape::MakeSphere({1.5f, 0, 0}, 1), kUnitBox, -0.5f, {1, 0, 0}},
      // The centre is inside the box: the core overlaps and the shortest way out is +x.
      {"sphere_centre_inside", Shape::MakeSphere({0.8f, 0, 0}, 1), kUnitBox, -1.2f, {1, 0, 0}},
      {"capsule_lying_on_top", Shape::MakeCapsule({-1, 1.4f, 0}, {1, 1.4f, 0}, 0.5f), kUnitBox, -0.1f, {0, 1, 0}},
      {"capsule_through_box", Shape::MakeCapsule({0.9f, -3, 0}, {0.9f, 3, 0}, 0.2f), kUnitBox, -0.3f, {1, 0, 0}},
      {"boxes_overlapping", Shape::MakeBox({0, 1.8f, 0}, Turn(0, 20, 0), {1, 1, 1}), kUnitBox, -0.2f, {0, 1, 0}},
      {"capsules_crossing",
       Shape::MakeCapsule({-1, 0.1f, 0}, {1, 0.1f, 0}, 0.3f),
       Shape::MakeCapsule({0, 0, -1}, {0, 0, 1}, 0.3f),
       -0.5f,
       {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Contact k = ShapeContact(c.a, c.b);
    EXPECT_NEAR(k.separation, c.separation, 1e-4f);
    EXPECT_NEAR(glm::dot(k.normal, c.normal), 1.0f, 1e-4f);
    // The yes-or-no overlap test has to agree with the sign of the separation.
    EXPECT_EQ(ShapesOverlap(c.a, c.b), c.separation < 0);
  }
}

TEST(SweepTest, HandComputedContacts) {
  SweepHit hit;
  // A sphere of radius 0.5 moving 10 units along +z from z = -5 touches the box when its centre
  // reaches z = -1.5.
  ASSERT_TRUE(Sweep(Shape::MakeSphere({0, 0, -5}, 0.5f), {0, 0, 10}, kUnitBox, hit));
  // The centre travels 3.5 of its 10 units, hence 0.35. The fraction is a share of the
  // displacement, not a length.
  EXPECT_NEAR(hit.fraction, 0.35f, 1e-4f);
  EXPECT_NEAR(hit.normal.z, -1, 1e-4f);
  EXPECT_NEAR(hit.point.z, -1, 1e-3f);
  EXPECT_FALSE(hit.onEdge);
  EXPECT_FALSE(hit.startedInside);

  // Passing the box's edge diagonally: touches the edge, not a face.
  ASSERT_TRUE(Sweep(Shape::MakeSphere({-5, 0, 1.3f}, 0.5f), {10, 0, 0}, kUnitBox, hit));
  // The centre passes 0.3 outside the edge at z = 1, so with radius 0.5 it touches when it is
  // still 0.4 short of x = -1. The normal then leans to both -x and +z, and a face normal would
  // fail the z check below.
  EXPECT_TRUE(hit.onEdge);
  EXPECT_NEAR(hit.normal.y, 0, 1e-4f);
  EXPECT_GT(hit.normal.z, 0);

  // Moving past with room to spare, or too short to reach.
  EXPECT_FALSE(Sweep(Shape::MakeSphere({-5, 0, 1.6f}, 0.5f), {10, 0, 0}, kUnitBox, hit));
  // Contact needs 3.5 units of travel, so 3.4 ends just short; the sphere before it passes with a
  // gap of 0.1.
  EXPECT_FALSE(Sweep(Shape::MakeSphere({0, 0, -5}, 0.5f), {0, 0, 3.4f}, kUnitBox, hit));

  // Resting on the top face: sliding along it passes, pressing into it is blocked at once.
  Shape resting = Shape::MakeCapsule({0, 1.5f, 0}, {0, 2.5f, 0}, 0.5f);
  EXPECT_FALSE(Sweep(resting, {3, 0, 0}, kUnitBox, hit));
  // Shapes that already touch may also move apart; only motion into the surface counts as a hit.
  EXPECT_FALSE(Sweep(resting, {0, 1, 0}, kUnitBox, hit));
  ASSERT_TRUE(Sweep(resting, {1, -1, 0}, kUnitBox, hit));
  EXPECT_EQ(hit.fraction, 0);
  EXPECT_NEAR(hit.normal.y, 1, 1e-4f);

  // Overlapping from the start is reported with its depth.
  ASSERT_TRUE(Sweep(Shape::MakeSphere({0, 1.2f, 0}, 0.5f), {0, -1, 0}, kUnitBox, hit));
  EXPECT_TRUE(hit.startedInside);
  // The centre is 0.2 above the top face and the radius is 0.5, so the sphere is 0.3 deep.
  EXPECT_NEAR(hit.depth, 0.3f, 1e-4f);

  // Capsule against capsule, both upright, approaching side by side.
  ASSERT_TRUE(Sweep(Shape::MakeCapsule({-4, 0, 0}, {-4, 2, 0}, 0.5f), {8, 0, 0},
                    Shape::MakeCapsule({0, 1, 0}, {0, 3, 0}, 0.5f), hit));
  // The axes start 4 apart and touch at 1, the sum of the radii, so 3 of the 8 units are
  // travelled. The segments share the heights from 1 to 2, which makes the contact sideways and
  // the normal horizontal.
  EXPECT_NEAR(hit.fraction, 3.0f / 8.0f, 1e-4f);
  EXPECT_NEAR(hit.normal.x, -1, 1e-4f);
}

// Random shapes, seeded.
class RandomShapes {
 public:
  // The generator belongs to the object, so each test that makes its own starts from its own seed
  // and does not depend on which tests ran before.
  explicit RandomShapes(unsigned seed) : rng_(seed) {}
  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
  Vec3 Point(float extent) { return {Uniform(-extent, extent), Uniform(-extent, extent), Uniform(-extent, extent)}; }
  Quat Rotation() { return Turn(Uniform(0, 360), Uniform(0, 360), Uniform(0, 360)); }
  // `extent` bounds only the centre; the shape can reach past it by its own size. Sphere, capsule
  // and box are equally likely.
  Shape Any(float extent) {
    Vec3 c = Point(extent);
    switch (std::uniform_int_distribution<int>(0, 2)(rng_)) {
      case 0: return Shape::MakeSphere(c, Uniform(0.1f, 1));
      case 1: {
        // Half the segment in a random direction. It can come out close to zero, so capsules that
        // are nearly spheres are covered too.
        Vec3 half = Rotation() * Vec3(0, Uniform(0, 1.5f), 0);
        return Shape::MakeCapsule(c - half, c + half, Uniform(0.1f, 0.8f));
      }
      default: return Shape::MakeBox(c, Rotation(), {Uniform(0.1f, 1.5f), Uniform(0.1f, 1.5f), Uniform(0.1f, 1.5f)});
    }
  }
  // A point of the shape's core; box points favour faces, edges and corners.
  Vec3 CorePoint(const Shape& s) {
    switch (s.kind) {
      case ShapeKind::Sphere: return s.center;
      case ShapeKind::Capsule: return s.center + s.axis[0] * Uniform(-s.HalfSegment(), s.HalfSegment());
      case ShapeKind::Box: {
        Vec3 p = s.center;
        for (int i = 0; i < 3; ++i) {
          float h = s.halfExtents[i];
          // Each axis is set to one face, the other face or somewhere between, with equal chance.
          // All three are pinned to a corner in 8 of 27 draws, and only 1 in 27 can land in the
          // interior, where a closest point of separated shapes cannot be.
          int pick = std::uniform_int_distribution<int>(0, 2)(rng_);
          float v = pick == 0 ? -h : (pick == 1 ? h : Uniform(-h, h));
          p += s.axis[i] * v;
        }
        return p;
      }
    }
    return s.center;
  }

 private:
  std::mt19937 rng_;
};

// Distance from p to the shape's core.
float DistanceToCore(const Shape& s, Vec3 p) {
  Vec3 d = p - s.center;
  switch (s.kind) {
    case ShapeKind::Sphere: return glm::length(d);
    case ShapeKind::Capsule: {
      // Projects the point onto the segment's line and stops at the ends, so beyond an end the
      // distance is measured to that end.
      float t = glm::clamp(glm::dot(d, s.axis[0]), -s.HalfSegment(), s.HalfSegment());
      return glm::length(d - s.axis[0] * t);
    }
    case ShapeKind::Box: {
      Vec3 out(0);
      for (int i = 0; i < 3; ++i) {
        float v = glm::dot(d, s.axis[i]);
        // What sticks out past the faces along each box axis, or 0 between them. With half extents
        // of 1, an offset of (3, 0.5, 3) gives (2, 0, 2) and a distance of sqrt(8); a point inside
        // gives 0.
        out[i] = std::max(0.0f, std::fabs(v) - s.halfExtents[i]);
      }
      return glm::length(out);
    }
  }
  return 0;
}

TEST(CoreDistanceTest, RandomPairsAgreeWithSampling) {
  RandomShapes random(7);
  int separated = 0;
  for (int pair = 0; pair < 300; ++pair) {
    Shape a = random.Any(3), b = random.Any(3);
    CoreDistance d = DistanceBetweenCores(a, Vec3(0), b);
    // Intersecting cores have no gap to compare, so these pairs are left out and only the others
    // are counted.
    if (d.intersecting) continue;
    ++separated;
    SCOPED_TRACE(pair);
    // These three checks show that the distance can really be reached: both points lie on their
    // cores and are that far apart. An answer that is too small fails here.
    EXPECT_NEAR(DistanceToCore(a, d.onA), 0, 1e-4f);
    EXPECT_NEAR(DistanceToCore(b, d.onB), 0, 1e-4f);
    EXPECT_NEAR(glm::length(d.onA - d.onB), d.distance, 1e-4f);
    // Each sample is a point on one core with its distance to the other, so the smallest sample
    // can only equal or exceed the true distance. An answer that is too large fails against it.
    // Sampling from both sides catches corners of either shape.
    float sampled = 1e9f;
    for (int i = 0; i < 400; ++i) sampled = std::min(sampled, DistanceToCore(b, random.CorePoint(a)));
    for (int i = 0; i < 400; ++i) sampled = std::min(sampled, DistanceToCore(a, random.CorePoint(b)));
    EXPECT_LE(d.distance, sampled + 1e-4f);
  }
  // Guards against a test that passes because nearly every pair was skipped.
  EXPECT_GT(separated, 100);
}

TEST(ShapeContactTest, RandomOverlapsAreUndoneByTheirOwnDepth) {
  RandomShapes random(11);
  int overlapping = 0;
  for (int pair = 0; pair < 400; ++pair) {
    Shape a = random.Any(1.2f), b = random.Any(1.2f);
    Contact c = ShapeContact(a, b);
    // Leaves out separated pairs and those that barely touch, where rounding could decide the
    // overlap tests below.
    if (c.separation >= -1e-3f) continue;
    ++overlapping;
    SCOPED_TRACE(pair);
    EXPECT_TRUE(ShapesOverlap(a, b));
    EXPECT_NEAR(glm::length(c.normal), 1, 1e-4f);
    // Pushed out along the normal by the depth they part; by a little less they still touch.
    EXPECT_FALSE(ShapesOverlap(a.Translated(c.normal * (-c.separation + 2e-3f)), b));
    // With the check above this pins the depth to within 0.002: at a depth of 0.3, a push of 0.302
    // must part the shapes and one of 0.298 must not. A depth reported too large would pass the
    // first check and fail this one.
    EXPECT_TRUE(ShapesOverlap(a.Translated(c.normal * (-c.separation - 2e-3f)), b));
  }
  EXPECT_GT(overlapping, 100);
}

TEST(SweepTest, RandomSweepsStopAtContactAndNeverTunnel) {
  RandomShapes random(23);
  int hits = 0, misses = 0;
  for (int pair = 0; pair < 300; ++pair) {
    Shape target = random.Any(1);
    Shape moving = random.Any(1);
    // Starts about 6 units out in a random direction, which keeps most pairs apart at first.
    Vec3 start = random.Point(1) + glm::normalize(random.Point(1)) * 6.0f;
    // `Translated` moves by an offset, so the current centre is subtracted to put the shape at
    // `start`.
    moving = moving.Translated(start - moving.center);
    // Aims at a point near the target and scales the way there by 0.5 to 2, so some sweeps stop
    // short and others go right through and beyond.
    Vec3 displacement = (random.Point(1.5f) - start) * random.Uniform(0.5f, 2.0f);
    // Pairs that overlap at the start are skipped, which is why a hit below may not report
    // `startedInside`.
    if (ShapesOverlap(moving, target)) continue;
    SCOPED_TRACE(pair);
    SweepHit hit;
    if (Sweep(moving, displacement, target, hit)) {
      ++hits;
      ASSERT_FALSE(hit.startedInside);
      // Moves the shape to the reported fraction and measures again: it must be touching, at most
      // 0.0001 deep and 0.0002 away. This catches a sweep that stops too early as well as one that
      // stops too late.
      float at = ShapeContact(moving.Translated(displacement * hit.fraction), target).separation;
      EXPECT_GE(at, -1e-4f);
      EXPECT_LE(at, 2e-4f);
      // The surface hit has to face the motion; otherwise the shape would have been moving away
      // from it.
      EXPECT_LT(glm::dot(hit.normal, displacement), 0);
    } else {
      ++misses;
      // A reported miss is checked by walking the path in 200 steps. The longest displacement is
      // around 20 units, so a step is about 0.1 at most, and a target that was passed through
      // shows up as an overlap.
      for (int i = 1; i <= 200; ++i)
        ASSERT_FALSE(ShapesOverlap(moving.Translated(displacement * (i / 200.0f)), target)) << i;
    }
  }
  // Both outcomes must be common enough for each branch above to have been tested.
  EXPECT_GT(hits, 50);
  EXPECT_GT(misses, 50);
}

}  // namespace
}  // namespace engine::physics
