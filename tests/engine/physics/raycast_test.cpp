// Ray casts through the physics world: shapes that follow their transforms, trigger and layer
// filters, rays from inside, maximum distance, and the cache following changes.
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/data.h"
#include "engine/core/object_template.h"
#include "physics_fixture.h"

namespace engine {
namespace {

// Casts rays and overlap spheres at small scenes and checks which collider answers, at what
// distance and with which normal. GoogleTest builds a new fixture for each test, so colliders
// never leak from one test to the next. Many tests cast once, change a transform, a shape or an
// active state, and cast again without a fixed step between, so the query itself has to notice the
// change. The first cast matters there: it fills the cache that the later change must outdate. The
// last two tests build their objects from templates instead of adding components by hand.
class RaycastTest : public PhysicsFixture {};

// Normals are compared by dot product, so the expected one must have unit length. For unit vectors
// the tolerance of 1e-4 allows a tilt of about 0.8 degrees.
void ExpectHit(const RaycastHit& hit, float distance, Vec3 normal, const Collider* collider) {
  EXPECT_NEAR(hit.distance, distance, 1e-4f);
  EXPECT_NEAR(glm::dot(hit.normal, normal), 1, 1e-4f) << hit.normal.x << " " << hit.normal.y << " " << hit.normal.z;
  EXPECT_EQ(hit.collider, collider);
}

TEST_F(RaycastTest, EachShapeFollowsPositionRotationScaleAndCentre) {
  // Box: centre offset 1 along local z, scaled by 2: world centre z = 12, half extents 1.
  GameObject* boxObject = Object("Box", {0, 0, 10}, Vec3(0), Vec3(2));
  auto* box = boxObject->AddComponent<BoxCollider>();
  box->SetCenter({0, 0, 1});
  // Sphere: radius 0.5 scaled by the largest axis (3).
  auto* sphere = Object("Sphere", {10, 0, 0}, Vec3(0), {1, 3, 1})->AddComponent<SphereCollider>();
  // Capsule along local x, turned a quarter about y: it lies along z from z = -12 to z = -8.
  auto* capsule = Object("Capsule", {0, 0, -10}, {0, 90, 0})->AddComponent<CapsuleCollider>();
  // The height of 4 includes both caps, so with radius 0.5 the inner segment is 3 long and runs
  // from z = -11.5 to z = -8.5.
  capsule->SetDirectionAxis(CapsuleCollider::kX);
  capsule->SetHeight(4);
  capsule->SetRadius(0.5f);

  RaycastHit hit;
  ASSERT_TRUE(physics_.Raycast({0, 0, 0}, {0, 0, 1}, hit));
  // The near face is at 12 - 1 = 11, which holds only if the offset of the centre is scaled along
  // with the size.
  ExpectHit(hit, 11, {0, 0, -1}, box);
  EXPECT_NEAR(hit.point.z, 11, 1e-4f);
  ASSERT_TRUE(physics_.Raycast({0, 0, 0}, {1, 0, 0}, hit));
  // 10 - 0.5 * 3 = 8.5. The ray runs along x, where the scale is 1, so this shows that the shape
  // stays a sphere and does not become an ellipsoid.
  ExpectHit(hit, 8.5f, {-1, 0, 0}, sphere);
  ASSERT_TRUE(physics_.Raycast({0, 0, 0}, {0, 0, -1}, hit));
  ExpectHit(hit, 8, {0, 0, 1}, capsule);
  // z = -9 crosses the straight part of the capsule, so the side is met at x = -0.5, 4.5 from the
  // start.
  ASSERT_TRUE(physics_.Raycast({-5, 0, -9}, {1, 0, 0}, hit));
  ExpectHit(hit, 4.5f, {-1, 0, 0}, capsule);
  // A direction of any length; a zero direction hits nothing.
  ASSERT_TRUE(physics_.Raycast({0, 0, 0}, {0, 0, 40}, hit));
  // The distance is in world units, not in multiples of the direction, which would give 11 / 40 =
  // 0.275.
  EXPECT_NEAR(hit.distance, 11, 1e-4f);
  EXPECT_FALSE(physics_.Raycast({0, 0, 0}, {0, 0, 0}, hit));
}

TEST_F(RaycastTest, TriggersLayersAndMaximumDistance) {
  // Along the ray the front faces are at 1.5 for the soldier, 4.5 for the zone and 9.5 for the
  // wall, so each filter that drops the nearest one exposes the next.
  auto* wall = Box("Wall", {0, 0, 10}, {4, 4, 1});
  auto* zone = Box("Zone", {0, 0, 5}, {4, 4, 1}, Vec3(0), true);
  auto* soldier = Box("Soldier", {0, 0, 2}, {1, 1, 1});
  soldier->Object().SetLayer(kIgnoreRaycastLayer);

  // A null expected collider means that the cast must miss.
  struct Case {
    const char* name;
    float maxDistance;
    std::uint32_t mask;
    QueryTriggers triggers;
    const Collider* expected;
  };
  const Case cases[] = {
      {"default: layer 2 skipped, trigger hit", kInfinity, kDefaultRaycastLayers, QueryTriggers::Collide, zone},
      {"triggers ignored", kInfinity, kDefaultRaycastLayers, QueryTriggers::Ignore, wall},
      {"all layers", kInfinity, kAllLayers, QueryTriggers::Collide, soldier},
      {"layer 0 masked out", kInfinity, 1u << kIgnoreRaycastLayer, QueryTriggers::Collide, soldier},
      {"nothing in the mask", kInfinity, 1u << 9, QueryTriggers::Collide, nullptr},
      {"just short of the trigger", 4.49f, kDefaultRaycastLayers, QueryTriggers::Collide, nullptr},
      {"exactly reaching the trigger", 4.5f, kDefaultRaycastLayers, QueryTriggers::Collide, zone},
      {"short of the wall", 9.4f, kDefaultRaycastLayers, QueryTriggers::Ignore, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    bool found = physics_.Raycast({0, 0, 0}, {0, 0, 1}, hit, c.maxDistance, c.mask, c.triggers);
    EXPECT_EQ(found, c.expected != nullptr);
    // The overload without a hit result must give the same answer under the same filters.
    EXPECT_EQ(physics_.Raycast({0, 0, 0}, {0, 0, 1}, c.maxDistance, c.mask, c.triggers), found);
    if (found) {
      EXPECT_EQ(hit.collider, c.expected);
    }
  }

  std::vector<RaycastHit> all = physics_.RaycastAll({0, 0, 0}, {0, 0, 1}, kInfinity, kAllLayers);
  // An assertion rather than an expectation, because the indexing below would run past the end of
  // a shorter list.
  ASSERT_EQ(all.size(), 3u);
  // The results must come nearest first, which here is the reverse of the order in which the boxes
  // were created.
  EXPECT_EQ(all[0].collider, soldier);
  EXPECT_EQ(all[1].collider, zone);
  EXPECT_EQ(all[2].collider, wall);
  EXPECT_NEAR(all[2].distance, 9.5f, 1e-4f);
}

TEST_F(RaycastTest, StartingInsideAShapeSkipsItAndHitsWhatLiesBeyond) {
  auto* inner = Box("Inner", {0, 0, 0}, {2, 2, 2});
  auto* ball = Object("Ball", {0, 0, 0})->AddComponent<SphereCollider>();
  ball->SetRadius(3);
  auto* outer = Box("Outer", {0, 0, 10}, {2, 2, 2});
  RaycastHit hit;
  // The origin is inside both the box, which reaches z = 1, and the ball, which reaches z = 3.
  // Neither may report its far side, so the first hit is the outer box at 10 - 1 = 9.
  ASSERT_TRUE(physics_.Raycast({0, 0, 0}, {0, 0, 1}, hit));
  ExpectHit(hit, 9, {0, 0, -1}, outer);
  EXPECT_NE(hit.collider, inner);
  // From outside, the same shapes are hit.
  ASSERT_TRUE(physics_.Raycast({0, 0, -5}, {0, 0, 1}, hit));
  // The ball's surface is at z = -3, 2 from the start. It comes before the inner box, whose face
  // at z = -1 would give 4.
  ExpectHit(hit, 2, {0, 0, -1}, ball);
}

TEST_F(RaycastTest, GrazingAnEdgeAndPassingBesideIt) {
  Box("Crate", {0, 0, 10}, {2, 2, 2});
  RaycastHit hit;
  // The crate covers -1 to 1 in x and y, so this ray passes 0.001 inside two faces at once.
  EXPECT_TRUE(physics_.Raycast({0.999f, 0.999f, 0}, {0, 0, 1}, hit));
  EXPECT_FALSE(physics_.Raycast({1.001f, 0, 0}, {0, 0, 1}, hit));
  EXPECT_FALSE(physics_.Raycast({0, 1.001f, 0}, {0, 0, 1}, hit));
  // Exactly along the top face: touching counts, the broad phase must not cull it.
  ASSERT_TRUE(physics_.Raycast({-5, 1, 10}, {1, 0, 0}, hit));
  EXPECT_NEAR(hit.distance, 4, 1e-4f);
}

TEST_F(RaycastTest, FollowsMovesShapeChangesDeactivationAndDestruction) {
  auto* box = Box("Box", {0, 0, 10}, {2, 2, 2});
  RaycastHit hit;
  ASSERT_TRUE(physics_.Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 9, 1e-4f);

  box->GetTransform().SetPosition({0, 0, 20});
  ASSERT_TRUE(physics_.Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 19, 1e-4f);

  // A parent's move carries the child's collider along.
  GameObject* parent = Object("Parent", {0, 0, 0});
  box->GetTransform().SetParent(&parent->GetTransform());
  parent->GetTransform().SetPosition({0, 0, -5});
  ASSERT_TRUE(physics_.Raycast({0, 0, 0}, {0, 0, 1}, hit));
  // The box stood at z = 20 when it was attached to a parent at the origin, so the parent's move
  // puts it at 15 and its front at 14.
  EXPECT_NEAR(hit.distance, 14, 1e-4f);

  box->SetSize({2, 2, 6});
  ASSERT_TRUE(physics_.Raycast({0, 0, 0}, {0, 0, 1}, hit));
  // The depth of 6 puts the front 3 before the centre at 15.
  EXPECT_NEAR(hit.distance, 12, 1e-4f);

  parent->SetActive(false);
  EXPECT_FALSE(physics_.Raycast({0, 0, 0}, {0, 0, 1}, hit));
  parent->SetActive(true);
  EXPECT_TRUE(physics_.Raycast({0, 0, 0}, {0, 0, 1}, hit));
  box->SetEnabled(false);
  EXPECT_FALSE(physics_.Raycast({0, 0, 0}, {0, 0, 1}, hit));
  // Switched on again first, so that the miss after the destruction cannot be due to the disabled
  // collider.
  box->SetEnabled(true);
  // The child goes with its parent, so box must not be used after this line.
  engine_.DestroyImmediate(parent);
  EXPECT_FALSE(physics_.Raycast({0, 0, 0}, {0, 0, 1}, hit));
}

TEST_F(RaycastTest, AMoveOfOneObjectDoesNotHideMovesOfOthers) {
  // The controller refreshes only its own shape after a move; a box moved just before must
  // still be seen where it went.
  auto* box = Box("Box", {0, 0, 10}, {2, 2, 2});
  auto* walker = Object("Walker", {5, 0, 0})->AddComponent<CharacterController>();
  RaycastHit hit;
  ASSERT_TRUE(physics_.Raycast({0, 0, 0}, {0, 0, 1}, hit));  // synced
  box->GetTransform().SetPosition({0, 0, 20});
  // This has to come after the box's move and before the next cast. If refreshing the walker
  // marked the whole world as up to date, the box would still be found at its old distance of 9.
  walker->Move({0, 0, 3});
  ASSERT_TRUE(physics_.Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, box);
  EXPECT_NEAR(hit.distance, 19, 1e-4f);
  ASSERT_TRUE(physics_.Raycast({0, 0, 3}, {1, 0, 0}, hit));
  EXPECT_EQ(hit.collider, walker);
  // The walker now stands at (5, 0, 3), and its side is 0.5 nearer than its axis.
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
}

TEST_F(RaycastTest, MovesAreSeenWhetherFewOrManyTransformsChangedAndUnderAnyAncestor) {
  GameObject* grand = Object("Grand", {0, 0, 0});
  GameObject* parent = engine_.CreateObject("Parent", &grand->GetTransform());
  auto* box = parent->AddComponent<BoxCollider>();
  box->GetTransform().SetLocalPosition({0, 0, 10});
  auto* other = Box("Other", {5, 0, 10}, {2, 2, 2});
  std::vector<GameObject*> unrelated;
  // These carry no colliders and stay at y = 100. They exist to make the number of changed
  // transforms large later on.
  for (int i = 0; i < 400; ++i) unrelated.push_back(Object("Unrelated", {0, 100, 0}));
  RaycastHit hit;
  ASSERT_TRUE(physics_.Raycast({0, 0, 0}, {0, 0, 1}, hit));  // synced
  EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);

  // The collider's own transform and its direct parent are untouched; only the grandparent
  // changes.
  grand->GetTransform().SetPosition({0, 0, 5});  // two levels up
  ASSERT_TRUE(physics_.Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 14.5f, 1e-4f);

  // A child and its ancestor moved in one step (a limb and its body), in step after step.
  for (float z : {6.f, 7.f}) {
    parent->GetTransform().SetLocalPosition({0, 0, 10 - z});
    grand->GetTransform().SetPosition({0, 0, 2 * z});
    ASSERT_TRUE(physics_.Raycast({0, 0, 0}, {0, 0, 1}, hit));
    // The local offset 10 - z plus the ancestor's 2z puts the centre at 10 + z, and the front is
    // half a unit nearer. For z = 6 that is 15.5; if the child's own move were lost, it would be
    // 21.5.
    EXPECT_NEAR(hit.distance, 9.5f + z, 1e-4f);
  }
  parent->GetTransform().SetLocalPosition({0, 0, 10});

  // More changes than are listed one by one: every collider is looked at.
  for (GameObject* o : unrelated) o->GetTransform().SetPosition({1, 100, 0});
  // Moved after the 400 others, so a list of changes that filled up early would lack this one.
  other->GetTransform().SetPosition({5, 0, 30});
  ASSERT_TRUE(physics_.Raycast({5, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 29, 1e-4f);

  // A move while switched off counts once it is back on.
  grand->SetActive(false);
  ASSERT_FALSE(physics_.Raycast({0, 0, 0}, {0, 0, 1}, hit));
  // The collider is inactive at this point, so reactivation must read the new position rather than
  // bring back the old shape. The centre ends at -5 + 10 = 5, with its front at 4.5.
  grand->GetTransform().SetPosition({0, 0, -5});
  grand->SetActive(true);
  ASSERT_TRUE(physics_.Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
}

TEST_F(RaycastTest, HitReportsTheBodyAndOverlapSphereFindsNeighbours) {
  GameObject* crate = Object("Crate", {0, 0, 5});
  auto* body = crate->AddComponent<Rigidbody>();
  GameObject* lid = engine_.CreateObject("Lid", &crate->GetTransform());
  auto* lidBox = lid->AddComponent<BoxCollider>();
  auto* post = Box("Post", {3, 0, 5}, {1, 1, 1});
  RaycastHit hit;
  ASSERT_TRUE(physics_.Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, lidBox);
  // The lid has no body of its own, so the hit reports the one on its parent. The post has none
  // above it and reports null.
  EXPECT_EQ(hit.rigidbody(), body);
  ASSERT_TRUE(physics_.Raycast({3, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.rigidbody(), nullptr);

  // The sphere is centred on the lid's face at x = 0.5, so it overlaps the lid but stays far from
  // the post, which begins at x = 2.5.
  std::vector<Collider*> near = physics_.OverlapSphere({0.5f, 0, 5}, 0.2f);
  ASSERT_EQ(near.size(), 1u);
  EXPECT_EQ(near[0], lidBox);
  // From x = 1.5 the gap to either box is exactly 1, so radius 1.2 reaches both and radius 0.2
  // neither.
  EXPECT_EQ(physics_.OverlapSphere({1.5f, 0, 5}, 1.2f).size(), 2u);
  EXPECT_TRUE(physics_.OverlapSphere({1.5f, 0, 5}, 0.2f).empty());
  (void)post;
}

TEST_F(RaycastTest, ShapesThatAreNotNumbersCollideWithNothingAndSayWhy) {
  // The template names its components by string, so their types must be registered before it is
  // instantiated.
  RegisterPhysicsTypes(engine_.Types());
  ObjectTemplate bad;
  bad.name = "Bad";
  bad.root.name = "Bad";
  // The infinite scale reaches the box through its transform, so the collider's own fields are all
  // valid and only the resulting world shape is not.
  bad.root.scale = Vec3(std::numeric_limits<float>::infinity(), 1, 1);
  ComponentSpec box;
  box.type = "BoxCollider";
  ComponentSpec body;
  body.type = "Rigidbody";
  body.fields = *Data::Parse(R"({"mass": -4, "drag": -100})");
  bad.root.components = {box, body};
  engine_.Templates().Add(bad);
  GameObject* made = engine_.Instantiate("Bad", {0, 0, 10}, Quat(1, 0, 0, 0));
  ASSERT_NE(made, nullptr);
  // Stands behind the bad object on the same ray, so a hit here shows that the broken shape
  // neither blocks the cast nor spoils the search for others.
  auto* good = Box("Good", {0, 0, 20}, {2, 2, 2});
  RaycastHit hit;
  ASSERT_TRUE(physics_.Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, good);
  EXPECT_TRUE(engine_.GetLog().Contains("Bad"));
  EXPECT_TRUE(physics_.OverlapSphere({0, 0, 10}, 3).empty());
  // The body with a broken mass and drag still falls like a body of mass 1.
  for (int i = 0; i < 10; ++i) FixedStep();
  Rigidbody* rb = made->GetComponent<Rigidbody>();
  // Ten steps of 0.02 s make 0.2 s of free fall, about -1.962. This exact value also shows that
  // the negative drag had no effect.
  EXPECT_NEAR(rb->Velocity().y, -9.81f * 0.2f, 1e-3f);
  rb->AddForce({0, 5, 0}, ForceMode::Impulse);
  // An impulse of 5 changes the velocity by 5 / mass, so a gain of exactly 5 confirms a mass of 1.
  // Gravity alone could not, as it accelerates every mass equally.
  EXPECT_NEAR(rb->Velocity().y, -9.81f * 0.2f + 5, 1e-3f);
}

TEST_F(RaycastTest, TemplatesAndCopiesMakeWorkingColliders) {
  RegisterPhysicsTypes(engine_.Types());
  ObjectTemplate crate;
  crate.name = "Crate";
  crate.root.name = "Crate";
  ComponentSpec box;
  box.type = "BoxCollider";
  // Size and centre together make the box span y from 0 to 4. The rays below run at y = 3.5, so
  // they miss if either field is lost on the way from the template.
  box.fields = *Data::Parse(R"({"size": [2, 4, 2], "center": [0, 2, 0], "isTrigger": true})");
  ComponentSpec body;
  body.type = "Rigidbody";
  body.fields = *Data::Parse(R"({"mass": 3, "useGravity": false})");
  crate.root.components = {box, body};
  engine_.Templates().Add(crate);

  GameObject* made = engine_.Instantiate("Crate", {0, 0, 10}, Quat(1, 0, 0, 0));
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made->GetComponent<BoxCollider>(), nullptr);
  EXPECT_EQ(made->GetComponent<BoxCollider>()->Size(), Vec3(2, 4, 2));
  EXPECT_FLOAT_EQ(made->GetComponent<Rigidbody>()->Mass(), 3);
  EXPECT_FALSE(made->GetComponent<Rigidbody>()->UseGravity());
  RaycastHit hit;
  ASSERT_TRUE(physics_.Raycast({0, 3.5f, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, made->GetComponent<BoxCollider>());
  EXPECT_NEAR(hit.distance, 9, 1e-4f);
  // The same ray misses once triggers are ignored, which shows that the flag came through as well.
  EXPECT_FALSE(physics_.Raycast({0, 3.5f, 0}, {0, 0, 1}, hit, kInfinity, kDefaultRaycastLayers, QueryTriggers::Ignore));

  // A copy is a collider of its own, registered where the copy stands.
  GameObject* copy = engine_.Instantiate(*made, {0, 0, 5}, Quat(1, 0, 0, 0));
  ASSERT_TRUE(physics_.Raycast({0, 3.5f, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, copy->GetComponent<BoxCollider>());
  // The copy's front is at 5 - 1 = 4, ahead of the original's at 9. Being hit at y = 3.5 also
  // shows that the copy kept the size and centre.
  EXPECT_NEAR(hit.distance, 4, 1e-4f);
  engine_.DestroyImmediate(copy);
  ASSERT_TRUE(physics_.Raycast({0, 3.5f, 0}, {0, 0, 1}, hit));
  // Destroying the copy must remove only its own entry, so the original answers again.
  EXPECT_EQ(hit.collider, made->GetComponent<BoxCollider>());
}

}  // namespace
}  // namespace engine
