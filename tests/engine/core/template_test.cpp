// Copies of object trees and objects built from templates, with fields and references.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/math/mathf.h"

namespace {

using engine::Data;
using engine::Engine;
using engine::GameObject;

// Builds object trees in two ways, by copying a live tree and by instantiating a template made of
// plain data, and checks fields and references in the result. Components name their fields in
// Reflect, which lets the engine copy them, fill them from data and redirect references into the
// new tree. Soldier's Awake records its weapon's damage, which proves that references are in place
// before Awake runs. Templates refer to components by registered type name; bad data is logged and
// leaves the default values.
class Weapon : public engine::Behaviour<Weapon> {
 public:
  void Reflect(engine::Reflector& r) override {
    r.Field("damage", damage);
    r.Field("name", name);
  }
  int damage = 10;
  std::string name = "knife";
};

// A plain value nested in Soldier's list, not a component. Its own Reflect lets the object
// reference inside each list element be followed as well.
struct Slot {
  std::string label;
  engine::ObjectRef anchor;
  void Reflect(engine::Reflector& r) {
    r.Field("label", label);
    r.Field("anchor", anchor);
  }
};

class Soldier : public engine::Behaviour<Soldier> {
 public:
  // Reads through the reference, so the stored number depends on the weapon being linked and
  // filled in first; -1 means it was not linked.
  void Awake() override { weaponSeenInAwake = weapon.Alive() ? weapon->damage : -1; }
  void Reflect(engine::Reflector& r) override {
    r.Field("speed", speed);
    r.Field("tint", tint);
    r.Field("head", head);
    r.Field("weapon", weapon);
    r.Field("outside", outside);
    r.Field("slots", slots);
  }
  float speed = 1;
  engine::Color tint;
  engine::ObjectRef head;
  engine::Ref<Weapon> weapon;
  engine::ObjectRef outside;
  std::vector<Slot> slots;
  // Differs from the -1 of a missing weapon, so an Awake that never ran can be told apart.
  int weaponSeenInAwake = -2;
};

TEST(Copy, CopiesTheSubtreeAndPointsInnerReferencesAtTheCopy) {
  Engine e({.echoLog = false});
  GameObject* world = e.CreateObject("world");
  GameObject* body = e.CreateObject("Soldier");
  GameObject* head = e.CreateObject("Head", &body->GetTransform());
  head->GetTransform().SetLocalPosition({0, 1.5f, 0});
  head->SetTag("Body");
  Weapon* weapon = head->AddComponent<Weapon>();
  weapon->damage = 40;
  Soldier* soldier = body->AddComponent<Soldier>();
  soldier->head = head;
  soldier->weapon = weapon;
  // The world object is not below body, so the copy has no counterpart for it.
  soldier->outside = world;
  soldier->slots = {{"hand", head}};
  soldier->speed = 3;

  GameObject* copy = e.Instantiate(*body, {5, 0, 0}, engine::math::Euler(0, 90, 0));
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, body);
  Soldier* s = copy->GetComponent<Soldier>();
  ASSERT_NE(s, nullptr);
  GameObject* copiedHead = &copy->GetTransform().Find("Head")->Object();
  EXPECT_NE(copiedHead, head);
  EXPECT_EQ(copiedHead->Tag(), "Body");
  EXPECT_EQ(s->speed, 3);
  EXPECT_EQ(s->head.Get(), copiedHead);
  // A typed reference must lead to the component on the copied head, not merely to the copied
  // object.
  EXPECT_EQ(s->weapon.Get(), copiedHead->GetComponent<Weapon>());
  EXPECT_EQ(s->weapon->damage, 40);
  EXPECT_EQ(s->slots.at(0).anchor.Get(), copiedHead);
  EXPECT_EQ(s->outside.Get(), world);  // leads out of the tree: unchanged
  EXPECT_EQ(s->weaponSeenInAwake, 40);  // Awake runs once references are set
  // The root is at height 0 and the head 1.5 above it; a turn about the y axis does not change
  // that.
  EXPECT_NEAR(copiedHead->GetTransform().Position().y, 1.5f, 1e-5f);
  // A quarter turn about y takes forward from +z to +x.
  EXPECT_NEAR(copy->GetTransform().Forward().x, 1, 1e-5f);
  // The original is untouched.
  EXPECT_EQ(soldier->head.Get(), head);
  EXPECT_EQ(soldier->weapon.Get(), weapon);
}

TEST(Copy, CopyingUnderTheOriginalItselfTerminates) {
  Engine e({.echoLog = false});
  GameObject* o = e.CreateObject("o");
  e.CreateObject("child", &o->GetTransform());
  // The copy becomes a child of its own source, so the copying must not pick up the new child as
  // it goes. Two source objects and two copies make four.
  GameObject* copy = e.Instantiate(*o, {}, engine::Quat(1, 0, 0, 0), &o->GetTransform());
  EXPECT_EQ(o->GetTransform().ChildCount(), 2);
  EXPECT_EQ(copy->GetTransform().ChildCount(), 1);
  EXPECT_EQ(e.ObjectCount(), 4u);
}

struct Templates : ::testing::Test {
  Engine e{{.echoLog = false}};
  void SetUp() override {
    // Templates name components by string, so the types must be registered under those names
    // before anything is instantiated.
    e.Types().Register<Soldier>("Soldier");
    e.Types().Register<Weapon>("Weapon");
  }
  // Varies only the Soldier's fields over a fixed tree: a root, a Head with a Weapon, and a Hand
  // below the Head.
  static engine::ObjectTemplate SoldierTemplate(Data soldierFields) {
    engine::ObjectTemplate t;
    t.name = "SoldierTemplate";
    t.root.name = "Soldier";
    t.root.layer = 2;
    engine::ObjectSpec head;
    head.name = "Head";
    head.position = {0, 1.5f, 0};
    head.components.push_back({"Weapon", true, Data(Data::Table{{"damage", 25}, {"name", "rifle"}})});
    engine::ObjectSpec hand;
    hand.name = "Hand";
    // Specs are copied into their parent, so the tree is put together from the bottom up; a change
    // to hand after this line would not reach it.
    head.children.push_back(hand);
    t.root.children.push_back(head);
    t.root.components.push_back({"Soldier", true, std::move(soldierFields)});
    return t;
  }
};

TEST_F(Templates, InstantiateSetsFieldsAndResolvesPathsFromTheRoot) {
  // The anchor's path starts at the template's root even though the field sits inside a list
  // element.
  Data slots(Data::List{Data(Data::Table{{"label", "hand"}, {"anchor", "Head/Hand"}})});
  e.Templates().Add(SoldierTemplate(Data(Data::Table{
      {"speed", 4.5}, {"tint", Data(Data::List{1, 0.5, 0})}, {"head", "Head"}, {"weapon", "Head"}, {"slots", slots}})));
  GameObject* o = e.Instantiate("SoldierTemplate", {1, 2, 3}, engine::Quat(1, 0, 0, 0));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->Layer(), 2);
  Soldier* s = o->GetComponent<Soldier>();
  ASSERT_NE(s, nullptr);
  EXPECT_FLOAT_EQ(s->speed, 4.5f);
  // A list of three numbers leaves alpha at 1.
  EXPECT_EQ(s->tint, engine::Color(1, 0.5f, 0, 1));
  GameObject* head = &o->GetTransform().Find("Head")->Object();
  EXPECT_EQ(s->head.Get(), head);
  // The data gave only the object path "Head"; the reference's type selects the Weapon on that
  // object.
  EXPECT_EQ(s->weapon.Get(), head->GetComponent<Weapon>());
  EXPECT_EQ(s->weapon->damage, 25);
  EXPECT_EQ(s->weapon->name, "rifle");
  ASSERT_EQ(s->slots.size(), 1u);
  EXPECT_EQ(s->slots[0].label, "hand");
  EXPECT_EQ(s->slots[0].anchor.Get(), &o->GetTransform().Find("Head/Hand")->Object());
  EXPECT_EQ(s->weaponSeenInAwake, 25);
  // The root's height of 2 plus the head's local 1.5.
  EXPECT_NEAR(head->GetTransform().Position().y, 3.5f, 1e-5f);
  EXPECT_TRUE(e.GetLog().Lines().empty());
}

TEST_F(Templates, BadDataIsReportedAndKeepsTheDefaults) {
  auto t = SoldierTemplate(Data(Data::Table{{"speed", "fast"}, {"head", "Nobody"}, {"sped", 2}}));
  // This type is not registered. The rest of the object is still built, which the checks on
  // Soldier rely on.
  t.root.components.push_back({"Vehicle", true, Data(Data::Table{})});
  e.Templates().Add(t);
  GameObject* o = e.Instantiate("SoldierTemplate", {}, engine::Quat(1, 0, 0, 0));
  ASSERT_NE(o, nullptr);
  Soldier* s = o->GetComponent<Soldier>();
  EXPECT_FLOAT_EQ(s->speed, 1);
  // An unresolved path leaves the reference empty.
  EXPECT_FALSE(s->head.Alive());
  const engine::Log& log = e.GetLog();
  EXPECT_TRUE(log.Contains("unknown component type \"Vehicle\""));
  EXPECT_TRUE(log.Contains("field \"speed\" should be a number"));
  EXPECT_TRUE(log.Contains("no object at \"Nobody\""));
  EXPECT_TRUE(log.Contains("no field named \"sped\""));
  EXPECT_EQ(e.Instantiate("Missing", {}, engine::Quat(1, 0, 0, 0)), nullptr);
  EXPECT_TRUE(log.Contains("no template named \"Missing\""));

  // Numbers too large for a float field are refused rather than turned infinite.
  auto huge = SoldierTemplate(Data(Data::Table{{"speed", 1e300}, {"tint", Data(Data::List{1e39, 0, 0})}}));
  // Templates are found by name, so this one needs a name different from the one added above.
  huge.name = "HugeSoldier";
  e.Templates().Add(huge);
  Soldier* h = e.Instantiate("HugeSoldier", {}, engine::Quat(1, 0, 0, 0))->GetComponent<Soldier>();
  // 1e300 fits a double but lies far beyond the largest float, about 3.4e38; so does the 1e39 in
  // the tint.
  EXPECT_FLOAT_EQ(h->speed, 1);
  // One channel out of range refuses the whole color, not just that channel.
  EXPECT_EQ(h->tint, engine::Color());
  EXPECT_TRUE(log.Contains("field \"tint\" should be [r, g, b] or [r, g, b, a]"));
}

}  // namespace
