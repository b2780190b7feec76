// Scene objects: names, tags, layers, activation, the transform hierarchy and finding things.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/math/mathf.h"

namespace {

using engine::Engine;
using engine::GameObject;
using engine::Transform;
using engine::Vec3;

// Builds small object trees in an engine and checks what their transforms, names, tags, layers and
// type lookups answer. Family gives its tests a posed parent and child whose expected numbers can
// be worked out by hand, while the other tests build their own engine and tree. ExpectNear
// compares vectors axis by axis with a tolerance, because turning by an angle leaves rounding
// errors; the pose test compares exactly instead. Marker and the Shape family carry no scene
// behaviour and serve as things to look up by type.
void ExpectNear(Vec3 actual, Vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

class Marker : public engine::Behaviour<Marker> {};

// A small family for lookups by type: an abstract component base, two concrete kinds of it, and
// an interface that only one of them has.
struct Loud {
  // Loud is not a Component, so a Component pointer reaches it only by a run-time cast across to a
  // sibling base, not by a plain upcast.
  virtual ~Loud() = default;
  virtual int Volume() const = 0;
};
// Sits between Component and the concrete kinds, so a lookup for Shape has to match by base class
// rather than by exact type.
class Shape : public engine::Component {};
// Self is the deriving class, which lets one CloneComponent serve both kinds. Each kind must pass
// its own name, since the static_cast to Self is unchecked.
template <class Self>
class ShapeOf : public Shape {
  std::unique_ptr<engine::Component> CloneComponent() const override {
    // Copying as Self rather than as Shape keeps the whole object, including the Loud base of a
    // Round.
    return std::make_unique<Self>(static_cast<const Self&>(*this));
  }
};
class Round final : public ShapeOf<Round>, public Loud {
 public:
  int Volume() const override { return 7; }
};
class Square final : public ShapeOf<Square> {};

struct Family : ::testing::Test {
  // Must stay the first member: the initialisers below create objects in it, and members are built
  // in declaration order.
  Engine e{{.echoLog = false}};
  // parent at (10, 0, 0), turned 90 degrees right, scaled 2; child one unit ahead of it locally.
  GameObject* parent = e.CreateObject("parent");
  GameObject* child = e.CreateObject("child", &parent->GetTransform());
  void SetUp() override {
    Transform& p = parent->GetTransform();
    p.SetPosition({10, 0, 0});
    p.SetEulerAngles({0, 90, 0});
    p.SetLocalScale({2, 2, 2});
    // The parent's turn points local +z along world +x and its scale doubles the distance, so the
    // child stands at (10 + 2 * 1, 0, 0) = (12, 0, 0).
    child->GetTransform().SetLocalPosition({0, 0, 1});
  }
};

TEST_F(Family, WorldPoseComposesParentAndLocal) {
  Transform& p = parent->GetTransform();
  Transform& c = child->GetTransform();
  // A turn of 90 degrees about y takes (0, 0, 1) to (1, 0, 0) and (1, 0, 0) to (0, 0, -1). Up is
  // the axis itself and stays put.
  ExpectNear(p.Forward(), {1, 0, 0});
  ExpectNear(p.Right(), {0, 0, -1});
  ExpectNear(p.Up(), {0, 1, 0});
  ExpectNear(c.Position(), {12, 0, 0});
  ExpectNear(c.LossyScale(), {2, 2, 2});
  ExpectNear(c.EulerAngles(), {0, 90, 0});

  // Scale, then turn, then move: (0, 1, 1) doubles to (0, 2, 2), turns to (2, 2, 0) and lands at
  // (12, 2, 0). The inverse undoes the three steps in reverse order.
  ExpectNear(p.TransformPoint({0, 1, 1}), {12, 2, 0});
  ExpectNear(p.InverseTransformPoint({12, 2, 0}), {0, 1, 1});
  ExpectNear(p.TransformDirection({0, 0, 1}), {1, 0, 0});  // directions ignore scale
  ExpectNear(p.InverseTransformDirection({1, 0, 0}), {0, 0, 1});

  // SetPosition takes a world point. The offset from the parent is (0, 0, -4), which is 4 along
  // its right axis (0, 0, -1); divided by the scale of 2 that is local x = 2.
  c.SetPosition({10, 0, -4});  // two local units to the right of the parent
  ExpectNear(c.LocalPosition(), {2, 0, 0});
}

TEST_F(Family, ReparentingKeepsTheWorldPoseOrTheLocalOne) {
  Transform& c = child->GetTransform();
  // With true the world pose is kept, so the parent's turn and scale have to be folded into the
  // child's own local values.
  c.SetParent(nullptr, true);
  EXPECT_EQ(c.Parent(), nullptr);
  ExpectNear(c.Position(), {12, 0, 0});
  ExpectNear(c.LossyScale(), {2, 2, 2});
  ExpectNear(c.Forward(), {1, 0, 0});

  // With false the local numbers stay as they are and are read in the new parent's space: (12, 0,
  // 0) doubles to 24 along the parent's right, which puts the child at (10, 0, -24).
  c.SetParent(&parent->GetTransform(), false);
  ExpectNear(c.LocalPosition(), {12, 0, 0});
  ExpectNear(c.Position(), parent->GetTransform().TransformPoint({12, 0, 0}));
}

// The pose worked out at once is exactly what the three walks give, for a root, a shallow and a
// deep chain of turned, unevenly scaled transforms, and for one deeper than the single walk keeps.
TEST(Hierarchy, PoseAtOnceEqualsPointRotationAndScaleOneByOne) {
  Engine e({.echoLog = false});
  std::vector<Transform*> chain;
  for (int i = 0; i < 70; ++i) {
    GameObject* o = e.CreateObject("link", chain.empty() ? nullptr : chain.back());
    Transform& t = o->GetTransform();
    // The different moduli here and below make neighbouring links differ, so a walk that skips a
    // link or takes them in the wrong order is likely to show.
    t.SetLocalPosition({0.3f * static_cast<float>(i % 5) - 0.5f, 0.11f * static_cast<float>(i), -0.7f});
    t.SetLocalEulerAngles({13.0f * static_cast<float>(i % 7), 29.0f + static_cast<float>(i), -41.0f});
    // Factors close to 1 keep the product over 70 links in a moderate range; for y it is 0.99 to
    // the 70th, about 0.5.
    t.SetLocalScale({1.0f + 0.01f * static_cast<float>(i % 3), 0.99f, 1.02f - 0.005f * static_cast<float>(i % 4)});
    chain.push_back(&t);
  }
  const Vec3 local{0.25f, -1.5f, 3.0f};
  for (int depth : {1, 2, 9, 64, 65, 70}) {
    SCOPED_TRACE(depth);
    // Depth counts links from the top: depth 1 is chain[0], which has no parent, and depth 70 is
    // the last link.
    const Transform& t = *chain[static_cast<std::size_t>(depth - 1)];
    const Transform::WorldPose pose = t.PoseOf(local);
    const Vec3 point = t.TransformPoint(local), scale = t.LossyScale();
    const engine::Quat rotation = t.Rotation();
    for (int axis = 0; axis < 3; ++axis) {
      // Equality is exact on purpose. PoseOf has to round as the separate walks do, so reordering
      // its float arithmetic can fail here even when the mathematics is the same.
      EXPECT_EQ(pose.point[axis], point[axis]);
      EXPECT_EQ(pose.lossyScale[axis], scale[axis]);
    }
    for (int part = 0; part < 4; ++part) EXPECT_EQ(pose.rotation[part], rotation[part]);
  }
}

TEST_F(Family, CyclesAndForeignParentsAreRefused) {
  Engine other({.echoLog = false});
  GameObject* stranger = other.CreateObject("stranger");
  // Three refusals: under its own child, under itself, and under an object of another engine. Each
  // leaves the hierarchy as it was and logs one line in the engine of the transform being moved.
  parent->GetTransform().SetParent(&child->GetTransform());
  parent->GetTransform().SetParent(&parent->GetTransform());
  child->GetTransform().SetParent(&stranger->GetTransform());
  EXPECT_EQ(parent->GetTransform().Parent(), nullptr);
  EXPECT_EQ(child->GetTransform().Parent(), &parent->GetTransform());
  EXPECT_EQ(e.GetLog().Lines().size(), 3u);
}

TEST_F(Family, VersionMovesWhenTheTransformOrAnAncestorChanges) {
  // Versions are compared only for being different. The child itself is not touched by the
  // Translate below, yet its version must change because its world pose depends on the parent.
  const unsigned before = child->GetTransform().Version();
  parent->GetTransform().Translate({0, 1, 0});
  const unsigned afterParent = child->GetTransform().Version();
  EXPECT_NE(afterParent, before);
  child->GetTransform().SetParent(nullptr);
  EXPECT_NE(child->GetTransform().Version(), afterParent);
}

TEST(Hierarchy, ChildrenKeepTheirOrderAndAreFoundByNameOrPath) {
  Engine e({.echoLog = false});
  GameObject* root = e.CreateObject("root");
  Transform& r = root->GetTransform();
  GameObject* a = e.CreateObject("a", &r);
  GameObject* b = e.CreateObject("b", &r);
  GameObject* deep = e.CreateObject("deep", &b->GetTransform());
  EXPECT_EQ(r.ChildCount(), 2);
  EXPECT_EQ(r.Child(0), &a->GetTransform());
  // Find takes a path whose first step is a direct child, so "deep", a grandchild, is not found by
  // its bare name; FindDeep searches the levels below as well.
  EXPECT_EQ(r.Find("b/deep"), &deep->GetTransform());
  EXPECT_EQ(r.Find("deep"), nullptr);
  EXPECT_EQ(r.Find("b/nothing"), nullptr);
  EXPECT_EQ(r.FindDeep("deep"), &deep->GetTransform());
  EXPECT_EQ(deep->GetTransform().Root(), &r);
  EXPECT_TRUE(deep->GetTransform().IsChildOf(r));

  // Moving b to the front pushes a from index 0 to 1; the siblings keep a gapless order.
  b->GetTransform().SetSiblingIndex(0);
  EXPECT_EQ(r.Child(0), &b->GetTransform());
  EXPECT_EQ(a->GetTransform().SiblingIndex(), 1);

  // The engine-wide search accepts a bare name at any of these depths, or a path starting at a
  // root object.
  EXPECT_EQ(e.FindObject("deep"), deep);
  EXPECT_EQ(e.FindObject("root/b/deep"), deep);
  // Only b is switched off, but deep below it becomes inactive in the hierarchy and so drops out
  // of the search.
  b->SetActive(false);
  EXPECT_EQ(e.FindObject("deep"), nullptr);  // only active objects are found
}

TEST(Hierarchy, NamesTagsAndLayers) {
  Engine e({.echoLog = false});
  GameObject* o = e.CreateObject("thing");
  EXPECT_EQ(o->Tag(), "Untagged");
  o->SetTag("Player");
  // Renamed after creation, so the search by name below must go by the current name.
  o->SetName("soldier");
  EXPECT_TRUE(o->CompareTag("Player"));
  EXPECT_EQ(e.FindObjectsWithTag("Player"), std::vector<GameObject*>{o});
  EXPECT_EQ(e.FindObject("soldier"), o);
  // Layers run from 0 to 31, and a value outside is clamped to the nearer end: 32 becomes 31 and
  // -1 becomes 0.
  for (auto [given, kept] : {std::pair{5, 5}, {31, 31}, {32, 31}, {-1, 0}}) {
    o->SetLayer(given);
    EXPECT_EQ(o->Layer(), kept) << given;
  }
}

TEST(Hierarchy, ComponentsAreFoundOnTheObjectItsChildrenAndItsParents) {
  Engine e({.echoLog = false});
  GameObject* top = e.CreateObject("top");
  GameObject* mid = e.CreateObject("mid", &top->GetTransform());
  GameObject* low = e.CreateObject("low", &mid->GetTransform());
  Marker* onLow = low->AddComponent<Marker>();
  Marker* onTop = top->AddComponent<Marker>();
  EXPECT_EQ(low->GetComponent<Marker>(), onLow);
  EXPECT_EQ(mid->GetComponent<Marker>(), nullptr);
  EXPECT_EQ(mid->GetComponentInChildren<Marker>(), onLow);
  EXPECT_EQ(mid->GetComponentInParent<Marker>(), onTop);
  // The order follows the hierarchy from the top down, not the order of adding: onLow was added
  // first but comes last.
  EXPECT_EQ(top->GetComponentsInChildren<Marker>(), (std::vector<Marker*>{onTop, onLow}));
  low->SetActive(false);
  // Inactive objects are passed over unless the caller passes true.
  EXPECT_EQ(mid->GetComponentInChildren<Marker>(), nullptr);
  EXPECT_EQ(mid->GetComponentInChildren<Marker>(true), onLow);
}

// What a lookup learns of a component's type is kept per type and per engine: the answers stay
// right whichever type is asked first, for the base, the concrete kinds and an interface beside
// the base, on the object that was asked and on others of the same kinds.
TEST(Hierarchy, LookupsByTypeGiveTheSameAnswersWhateverIsAskedFirst) {
  for (bool interfaceFirst : {true, false}) {
    SCOPED_TRACE(interfaceFirst ? "interface first" : "concrete kinds first");
    // A fresh engine for each order, because answers kept by the previous one would hide a mistake
    // in the first lookup.
    Engine e({.echoLog = false});
    GameObject* root = e.CreateObject("root");
    GameObject* a = e.CreateObject("a", &root->GetTransform());
    GameObject* b = e.CreateObject("b", &root->GetTransform());
    Square* square = a->AddComponent<Square>();
    Round* round = a->AddComponent<Round>();
    Marker* marker = b->AddComponent<Marker>();
    Round* second = b->AddComponent<Round>();
    // The first pass asks with nothing learnt yet, the second with the kept answers; both must
    // agree.
    for (int pass = 0; pass < 2; ++pass) {
      if (interfaceFirst) {
        // Loud is the second base of Round, so its address can differ from the Round's. The cast
        // applies that offset, and the lookup must return the same adjusted pointer.
        EXPECT_EQ(a->GetComponent<Loud>(), static_cast<Loud*>(round));
        EXPECT_EQ(b->GetComponent<Loud>(), static_cast<Loud*>(second));
      }
      EXPECT_EQ(a->GetComponent<Round>(), round);
      EXPECT_EQ(a->GetComponent<Square>(), square);
      EXPECT_EQ(b->GetComponent<Square>(), nullptr);
      EXPECT_EQ(b->GetComponent<Marker>(), marker);
      EXPECT_EQ(a->GetComponent<Marker>(), nullptr);
      // Objects come in hierarchy order and components in the order they were added: a's Square
      // and Round, then b's Round. The Marker is no Shape and is left out.
      EXPECT_EQ(root->GetComponentsInChildren<Shape>(), (std::vector<Shape*>{square, round, second}));
      EXPECT_EQ(root->GetComponentsInChildren<Loud>(), (std::vector<Loud*>{round, second}));
      EXPECT_EQ(root->GetComponentInChildren<Loud>()->Volume(), 7);
      EXPECT_EQ(e.FindObjectsOfType<Round>(), (std::vector<Round*>{round, second}));
      EXPECT_EQ(b->GetComponents<engine::Component>().size(), 2u);
    }
    // A copy's components are found as their originals are.
    GameObject* copy = e.Instantiate(*a, Vec3(0), engine::Quat(1, 0, 0, 0));
    EXPECT_NE(copy->GetComponent<Loud>(), nullptr);
    EXPECT_NE(copy->GetComponent<Square>(), nullptr);
    EXPECT_EQ(copy->GetComponent<Marker>(), nullptr);
  }
}

}  // namespace
