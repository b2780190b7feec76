#pragma once
// An engine with a physics world and helpers to build a scene of colliders.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/math/mathf.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace engine {

class PhysicsFixture : public ::testing::Test {
 protected:
  PhysicsFixture() : engine_(MakeOptions()), physics_(engine_.Emplace<Physics>()) {}

  static EngineOptions MakeOptions() {
    EngineOptions o;
    o.echoLog = false;
    return o;
  }

  GameObject* Object(const std::string& name, Vec3 position, Vec3 euler = Vec3(0), Vec3 scale = Vec3(1)) {
    GameObject* o = engine_.CreateObject(name);
    o->GetTransform().SetPosition(position);
    o->GetTransform().SetEulerAngles(euler);
    o->GetTransform().SetLocalScale(scale);
    return o;
  }
  BoxCollider* Box(const std::string& name, Vec3 position, Vec3 size, Vec3 euler = Vec3(0), bool trigger = false) {
    auto* b = Object(name, position, euler)->AddComponent<BoxCollider>();
    b->SetSize(size);
    b->SetTrigger(trigger);
    return b;
  }
  // A floor whose top is at y = 0.
  BoxCollider* Floor() { return Box("Floor", {0, -0.5f, 0}, {200, 1, 200}); }

  void FixedStep() { engine_.Step(Time::kFixedStep); }

  // Lines written by test components; declared before the engine so that it outlives the
  // objects that write to it.
  std::vector<std::string> lines_;
  Engine engine_;
  Physics& physics_;
};

}  // namespace engine
