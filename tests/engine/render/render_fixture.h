/*
 * GoogleTest constructs the fixture anew for each test, so nothing placed in one test reaches
 * another. MakeCamera builds on Object, which creates the object in engine_ and sets its local
 * placement, with the angles in degrees.
 */
#pragma once
// An engine with the render scene, a 1280x720 render resolution and helpers to place objects.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "engine/render/render_scene.h"
#include "engine/render/texture_library.h"

namespace engine {

class RenderFixture : public ::testing::Test {
 protected:
  RenderFixture() { engine_.GetDisplay().SetScreenSize(1280, 720); }

  GameObject* Object(const std::string& name, Vec3 position = Vec3(0), Vec3 euler = Vec3(0), Vec3 scale = Vec3(1)) {
    GameObject* o = engine_.CreateObject(name);
    o->GetTransform().SetLocalPosition(position);
    o->GetTransform().SetLocalRotation(math::Euler(euler));
    o->GetTransform().SetLocalScale(scale);
    return o;
  }
  Camera* MakeCamera(Vec3 position = Vec3(0), Vec3 euler = Vec3(0), float fov = 60) {
    Camera* c = Object("Camera", position, euler)->AddComponent<Camera>();
    c->fieldOfView = fov;
    return c;
  }

  // Members are made in the order declared and destroyed in reverse, so the engine stands first:
  // both references below are obtained from it.
  Engine engine_{EngineOptions{.echoLog = false}};
  // The scene finds its textures as it is made.
  TextureLibrary& textureLibrary_ = engine_.Emplace<TextureLibrary>();
  RenderScene& scene_ = engine_.Emplace<RenderScene>();
};

// Each component is compared on its own, so a failure shows which axis is off.
inline void ExpectVec(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace engine
