// Camera projections against hand-computed values: world to viewport, screen and GUI points and
// back, screen-point rays, the render resolution's aspect, and the matrices a renderer uses.
#include <glm/geometric.hpp>

#include "engine/render/mesh_library.h"
#include "engine/render/render_list.h"
#include "render_fixture.h"

namespace engine {
namespace {

class CameraTest : public RenderFixture {};

TEST_F(CameraTest, WorldPointsLandWhereHandComputedInEverySpace) {
  // 90 degrees: tan(45) = 1, so at depth 10 the view spans y in +-10 and x in +-17.78.
  Camera* c = MakeCamera({0, 0, 0}, {0, 0, 0}, 90);
  struct Case {
    Vec3 world, viewport, screen, gui;
  };
  const Case cases[] = {
      {{0, 0, 10}, {0.5f, 0.5f, 10}, {640, 360, 10}, {640, 360, 10}},
      {{8.888889f, 5, 10}, {0.75f, 0.75f, 10}, {960, 540, 10}, {960, 180, 10}},
      {{-17.777778f, -10, 10}, {0, 0, 10}, {0, 0, 10}, {0, 720, 10}},
      {{0, 2, 4}, {0.5f, 0.75f, 4}, {640, 540, 4}, {640, 180, 4}},
  };
  for (const Case& k : cases) {
    ExpectVec(c->WorldToViewportPoint(k.world), k.viewport);
    ExpectVec(c->WorldToScreenPoint(k.world), k.screen, 2e-3f);
    ExpectVec(c->WorldToGuiPoint(k.world), k.gui, 2e-3f);
    ExpectVec(c->ViewportToWorldPoint(k.viewport), k.world);
    ExpectVec(c->ScreenToWorldPoint(k.screen), k.world);
    ExpectVec(c->GuiToWorldPoint(k.gui), k.world);
  }
  // Behind the camera: negative depth, mirrored through the centre.
  const Vec3 behind = c->WorldToViewportPoint({8.888889f, 5, -10});
  ExpectVec(behind, {0.25f, 0.25f, -10});
}

TEST_F(CameraTest, TurnedAndMovedCamerasFollowTheConventions) {
  // Yaw 90 looks along +x with its right towards -z; pitch 30 tips the view down.
  Camera* yawed = MakeCamera({0, 2, 0}, {0, 90, 0}, 60);
  ExpectVec(yawed->WorldToViewportPoint({10, 2, 0}), {0.5f, 0.5f, 10});
  // 5 units right at depth 10: 0.5 + 0.5 * 5 / (10 * tan(30) * 16/9) = 0.743570.
  ExpectVec(yawed->WorldToViewportPoint({10, 2, -5}), {0.743570f, 0.5f, 10});
  Camera* pitched = MakeCamera({0, 0, 0}, {30, 0, 0}, 60);
  ExpectVec(pitched->WorldToViewportPoint({0, -5, 8.660254f}), {0.5f, 0.5f, 10});
  ExpectVec(pitched->WorldToViewportPoint({0, 0, 10}), {0.5f, 0.5f + 0.5f * 5 / (8.660254f * 0.577350f), 8.660254f},
            1e-3f);
}

TEST_F(CameraTest, ViewportRectAndRenderResolutionSetTheAspect) {
  Camera* c = MakeCamera({0, 0, 0}, {0, 0, 0}, 90);
  c->viewportRect = {0.5f, 0, 0.5f, 1};  // the right half: 640 x 720
  EXPECT_NEAR(c->Aspect(), 640.0f / 720.0f, 1e-6f);
  EXPECT_EQ(c->PixelViewport(), (ViewportPixels{640, 0, 640, 720}));
  ExpectVec(c->WorldToScreenPoint({0, 0, 10}), {960, 360, 10}, 1e-3f);
  ExpectVec(c->WorldToViewportPoint({8.888889f, 0, 10}), {1, 0.5f, 10});
  // The game's render resolution, not a window, gives the aspect.
  engine_.GetDisplay().SetResolution(1080, 607, false);
  c->viewportRect = {0, 0, 1, 1};
  EXPECT_NEAR(c->Aspect(), 1080.0f / 607.0f, 1e-6f);
  ExpectVec(c->WorldToScreenPoint({0, 0, 10}), {540, 303.5f, 10}, 1e-3f);
  // A rectangle reaching off the screen is cut to it.
  c->viewportRect = {0.75f, -1, 2, 5};
  EXPECT_EQ(c->PixelViewport(), (ViewportPixels{810, 0, 270, 607}));
}

TEST_F(CameraTest, ScreenAndGuiRaysStartOnTheNearPlaneThroughThePoint) {
  Camera* c = MakeCamera({1, 2, 3}, {0, 0, 0}, 90);
  c->nearClipPlane = 0.5f;
  const Ray centre = c->ScreenPointToRay({640, 360});
  ExpectVec(centre.origin, {1, 2, 3.5f});
  ExpectVec(centre.direction, {0, 0, 1});
  // The same pixel named from the bottom-left and from the top-left.
  const Vec3 expected = glm::normalize(Vec3(0.888889f, 0.5f, 1));
  const Ray fromBottom = c->ScreenPointToRay({960, 540});
  const Ray fromTop = c->GuiPointToRay({960, 180});
  ExpectVec(fromBottom.direction, expected);
  ExpectVec(fromTop.direction, expected);
  ExpectVec(fromTop.origin, Vec3(1, 2, 3) + Vec3(0.888889f, 0.5f, 1) * 0.5f);
  ExpectVec(c->ViewportPointToRay({0.75f, 0.75f}).direction, expected);
  // Every point along the ray projects back onto the pixel.
  ExpectVec(c->WorldToScreenPoint(fromBottom.GetPoint(20)),
            {960, 540, c->WorldToScreenPoint(fromBottom.GetPoint(20)).z}, 1e-2f);
}

TEST_F(CameraTest, MatricesAgreeWithTheConversionsAndMapTheClipPlanes) {
  Camera* c = MakeCamera({3, 1, -2}, {20, -35, 10}, 70);
  c->nearClipPlane = 0.5f;
  c->farClipPlane = 200;
  const Mat4 vp = c->ProjectionMatrix() * c->ViewMatrix();
  const Vec3 points[] = {{4, 2, 5}, {-10, 3, 40}, {0, -1, 3}, {8, 8, 100}};
  for (const Vec3& p : points) {
    const Vec4 clip = vp * Vec4(p, 1);
    const Vec3 v = c->WorldToViewportPoint(p);
    EXPECT_NEAR((clip.x / clip.w + 1) * 0.5f, v.x, 1e-4f);
    EXPECT_NEAR((clip.y / clip.w + 1) * 0.5f, v.y, 1e-4f);
    EXPECT_NEAR(clip.w, v.z, 1e-3f);
  }
  const Vec3 forward = c->GetTransform().Forward();
  const Vec4 onNear = vp * Vec4(Vec3(3, 1, -2) + forward * 0.5f, 1);
  const Vec4 onFar = vp * Vec4(Vec3(3, 1, -2) + forward * 200.0f, 1);
  EXPECT_NEAR(onNear.z / onNear.w, -1, 1e-4f);
  EXPECT_NEAR(onFar.z / onFar.w, 1, 1e-3f);
  // The view matrix puts the camera at the origin looking along +z.
  ExpectVec(Vec3(c->ViewMatrix() * Vec4(Vec3(3, 1, -2) + forward * 7.0f, 1)), {0, 0, 7});
}

TEST_F(CameraTest, FacesTowardsTheCameraTurnCounterClockwiseOnScreen) {
  // What OpenGL's default front face needs from the matrices and the meshes together.
  Camera* c = MakeCamera({1, 2, -6}, {15, 20, 0}, 60);
  const Mat4 vp = c->ProjectionMatrix() * c->ViewMatrix();
  const Mesh& box = *scene_.Meshes().Get(scene_.Meshes().Find(kBoxMesh));
  int front = 0, back = 0;
  for (std::size_t i = 0; i < box.indices.size(); i += 3) {
    Vec2 p[3];
    for (int k = 0; k < 3; ++k) {
      const Vec4 clip = vp * Vec4(box.vertices[box.indices[i + static_cast<std::size_t>(k)]].position, 1);
      p[k] = Vec2(clip) / clip.w;
    }
    const float signedArea = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
    const Vec3& a = box.vertices[box.indices[i]].position;
    const bool facesCamera = glm::dot(box.vertices[box.indices[i]].normal, c->GetTransform().Position() - a) > 0;
    EXPECT_EQ(signedArea > 0, facesCamera) << "triangle " << i / 3;
    (facesCamera ? front : back)++;
  }
  EXPECT_EQ(front, 6);  // three faces seen, three turned away
  EXPECT_EQ(back, 6);
}

TEST_F(CameraTest, UnusableSettingsStillGiveFiniteResults) {
  Camera* c = MakeCamera({0, 0, 0}, {0, 0, 0}, std::numeric_limits<float>::quiet_NaN());
  c->nearClipPlane = -3;
  c->farClipPlane = -5;
  c->viewportRect = {std::numeric_limits<float>::infinity(), 0, 0, 1};
  for (const Vec3& p : {Vec3(1, 2, 3), Vec3(0, 0, 0), Vec3(0, 0, -1)}) {
    const Vec3 v = c->WorldToViewportPoint(p);
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
  }
  const Mat4 p = c->ProjectionMatrix();
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(p[i][j]));
  const Ray r = c->ScreenPointToRay({100, 100});
  EXPECT_TRUE(std::isfinite(r.direction.x) && std::isfinite(r.origin.z));
}

TEST_F(CameraTest, TheMainCameraIsTheFirstSwitchedOnTaggedOne) {
  Camera* untagged = MakeCamera();
  EXPECT_EQ(scene_.MainCamera(), nullptr);
  Camera* first = MakeCamera();
  first->Object().SetTag("MainCamera");
  Camera* second = MakeCamera();
  second->Object().SetTag("MainCamera");
  // Tagging does not reorder: the order is that of switching on.
  EXPECT_EQ(scene_.MainCamera(), first);
  first->SetEnabled(false);
  EXPECT_EQ(scene_.MainCamera(), second);
  first->SetEnabled(true);
  EXPECT_EQ(scene_.MainCamera(), second);
  second->Object().SetActive(false);
  EXPECT_EQ(scene_.MainCamera(), first);
  engine_.DestroyImmediate(&first->Object());
  EXPECT_EQ(scene_.MainCamera(), nullptr);
  EXPECT_EQ(scene_.Cameras().size(), 1u);
  EXPECT_EQ(scene_.Cameras().front(), untagged);
}

}  // namespace
}  // namespace engine
