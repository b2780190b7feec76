// The render list: opaque draws batched by mesh and texture with their own model matrices and
// colours, what is hidden left out, transparent draws and views in order, shared and own
// materials, lights, ambient and fog, and renderers built from templates.
#include "engine/render/render_list.h"

#include <glm/geometric.hpp>

#include "engine/core/data.h"
#include "engine/core/object_template.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/scene_lighting.h"
#include "engine/render/texture_library.h"
#include "render_fixture.h"

namespace engine {
namespace {

// The materials are held as shared pointers, so a test can still change one after renderers have
// taken it.
class RenderListTest : public RenderFixture {
 protected:
  RenderListTest() {
    Material red("Red");
    red.SetColor({1, 0, 0, 1});
    red_ = scene_.Materials().Add(red);
    Material blue("Blue");
    blue.SetColor({0, 0, 1, 1});
    blue_ = scene_.Materials().Add(blue);
    // The crate material names this texture by its string, while batches carry a TextureId, so the
    // id from Add is kept to recognise the batch by.
    Texture t("crate", 2, 2);
    t.Fill({1, 1, 1, 1});
    crateTexture_ = engine_.Get<TextureLibrary>().Add(t);
    Material crate("Crate");
    crate.SetMainTexture("crate");
    crate.SetMainTextureScale({2, 3});
    crate_ = scene_.Materials().Add(crate);
  }
  // An unknown mesh name or a null material is passed on as it is; the test of hidden renderers
  // relies on that.
  MeshRenderer* Renderer(Vec3 position, std::string_view mesh, std::shared_ptr<Material> material,
                         Vec3 scale = Vec3(1)) {
    auto* r = Object("Thing", position, Vec3(0), scale)->AddComponent<MeshRenderer>();
    r->SetMesh(mesh);
    r->SetSharedMaterial(std::move(material));
    return r;
  }
  // Every call fills the same list_, so a view or list reference taken from one call must not be
  // relied on after the next.
  const RenderList& Build() {
    scene_.BuildRenderList(list_);
    return list_;
  }
  // GLM stores matrices by column, and the fourth column holds the translation.
  static Vec3 Translation(const Mat4& m) { return Vec3(m[3]); }

  std::shared_ptr<Material> red_, blue_, crate_;
  TextureId crateTexture_ = TextureId::None;
  RenderList list_;
};

TEST_F(RenderListTest, OpaqueDrawsShareABatchPerMeshAndTextureWithTheirOwnPlacementAndColour) {
  MakeCamera({0, 0, -10});
  Renderer({-2, 0, 0}, kBoxMesh, red_);
  Renderer({0, 0, 0}, kBoxMesh, blue_, {2, 3, 4});
  Renderer({2, 0, 0}, kBoxMesh, red_);
  Renderer({0, 2, 0}, kSphereMesh, red_);
  Renderer({0, -2, 0}, kBoxMesh, crate_);
  Material wall("Wall");
  wall.SetMainTexture("crate");
  wall.SetMainTextureScale({2, 3});
  wall.SetWorldUV(true);  // the same texture laid out by world position: a batch of its own
  Renderer({0, -4, 0}, kBoxMesh, scene_.Materials().Add(wall));
  const RenderList& list = Build();
  ASSERT_EQ(list.views.size(), 1u);
  const RenderView& v = list.views[0];
  // Three untextured boxes make one batch; the sphere, the crate and the world-laid wall make one
  // each: 4 batches for 6 instances.
  ASSERT_EQ(v.opaque.size(), 4u);
  EXPECT_EQ(v.instances.size(), 6u);
  const MeshId box = scene_.Meshes().Find(kBoxMesh);
  int boxes = 0;
  for (const RenderBatch& b : v.opaque) {
    // This stops the test before the indexing below could run past the instances.
    ASSERT_LE(b.firstInstance + b.instanceCount, v.instances.size());
    if (b.mesh == box && b.texture == TextureId::None) {
      boxes = static_cast<int>(b.instanceCount);
      // Red, blue, red: the colour travels with each instance; the scale is in its matrix.
      for (std::uint32_t i = b.firstInstance; i < b.firstInstance + b.instanceCount; ++i) {
        // The order inside a batch is not assumed: the blue box is recognised by its position at
        // the origin.
        const RenderInstance& inst = v.instances[i];
        if (Translation(inst.model) == Vec3(0, 0, 0)) {
          EXPECT_EQ(inst.color, Color(0, 0, 1, 1));
          // Column 1 is where the model's y axis lands, so its length is the y scale, 3 of {2, 3,
          // 4}.
          EXPECT_NEAR(glm::length(Vec3(inst.model[1])), 3, 1e-5f);
        } else {
          EXPECT_EQ(inst.color, Color(1, 0, 0, 1));
        }
      }
    }
    if (b.texture == crateTexture_) {
      EXPECT_EQ(b.mesh, box);
      EXPECT_EQ(b.uvScale, Vec2(2, 3));
      EXPECT_EQ(b.instanceCount, 1u);
      // Crate and wall share mesh, texture and uvScale, so worldUV tells which one this is: the
      // wall sits at y -4, the crate at -2.
      EXPECT_EQ(Translation(v.instances[b.firstInstance].model), Vec3(0, b.worldUV ? -4 : -2, 0));
    }
  }
  // Without this the loop would pass even if no untextured box batch existed, as boxes would stay
  // 0.
  EXPECT_EQ(boxes, 3);
}

TEST_F(RenderListTest, HiddenRenderersAreLeftOut) {
  Camera* camera = MakeCamera({0, 0, -10});
  // Every bit but bit 5 is set, so layer 5 alone is skipped.
  camera->cullingMask = ~(1u << 5);
  MeshRenderer* shown = Renderer({0, 0, 0}, kBoxMesh, red_);
  Renderer({1, 0, 0}, kBoxMesh, red_)->SetEnabled(false);
  Renderer({2, 0, 0}, kBoxMesh, red_)->Object().SetActive(false);
  Renderer({0, 0, -20}, kBoxMesh, red_);  // behind the camera
  // At depth 10 the 60 degree view reaches only 10 * tan(30) * 16/9, about 10.3 units, to each
  // side.
  Renderer({500, 0, 0}, kBoxMesh, red_);  // far off to the side
  Renderer({0, 0, 2000}, kBoxMesh, red_);  // beyond the far plane
  Renderer({0, 1, 0}, kBoxMesh, red_)->Object().SetLayer(5);  // a layer the camera skips
  Renderer({0, 2, 0}, "NoSuchMesh", red_);
  Renderer({0, 3, 0}, kBoxMesh, nullptr);
  // Large enough to reach into the view although its centre lies outside.
  MeshRenderer* wall = Renderer({0, 0, -10.5f}, kBoxMesh, red_, {40, 40, 0.5f});
  const RenderView& v = Build().views[0];
  ASSERT_EQ(v.instances.size(), 2u);
  // Adding both positions checks the pair without assuming which instance comes first.
  EXPECT_EQ(Translation(v.instances[0].model) + Translation(v.instances[1].model),
            shown->GetTransform().Position() + wall->GetTransform().Position());
  // Ten renderers were made and two switched off, one by itself and one through its object. Those
  // with no usable mesh or material still count.
  EXPECT_EQ(scene_.RendererCount(), 8u);  // switched on, drawn or not
}

TEST_F(RenderListTest, AChangeThroughOneRendererStaysWithItAndASharedChangeReachesTheRest) {
  MakeCamera({0, 0, -10});
  MeshRenderer* a = Renderer({-1, 0, 0}, kBoxMesh, red_);
  MeshRenderer* b = Renderer({1, 0, 0}, kBoxMesh, red_);
  // Asking for the material through the renderer gives it a copy of its own, so red_ and b keep
  // their colour.
  a->GetMaterial().SetColor("_Color", {0, 1, 0, 1});
  EXPECT_TRUE(a->HasOwnMaterial());
  EXPECT_EQ(a->GetMaterial().Name(), "Red (Instance)");
  EXPECT_EQ(red_->GetColor(), Color(1, 0, 0, 1));
  EXPECT_EQ(b->DrawnMaterial(), red_.get());
  // Changed after a took its copy, so this reaches b through the shared pointer but leaves a
  // green.
  red_->SetColor({1, 1, 0, 1});
  const RenderView& v = Build().views[0];
  ASSERT_EQ(v.opaque.size(), 1u);  // an own colour still batches with its shared kin
  for (const RenderInstance& inst : v.instances)
    EXPECT_EQ(inst.color, Translation(inst.model).x < 0 ? Color(0, 1, 0, 1) : Color(1, 1, 0, 1));
  // Wearing a shared material again drops the own copy.
  a->SetSharedMaterial(blue_);
  EXPECT_FALSE(a->HasOwnMaterial());
  EXPECT_EQ(a->DrawnMaterial(), blue_.get());
}

TEST_F(RenderListTest, ViewsByDepthTransparentFarToNearAndTheSceneLightingCopied) {
  Camera* overlay = MakeCamera({0, 0, -10});
  overlay->depth = 5;
  overlay->clearMode = ClearMode::DepthOnly;
  Camera* world = MakeCamera({0, 0, -10});
  world->depth = -1;
  // Its depth stays at the default, which falls between -1 and 5, so it is expected second
  // although it was made last.
  Camera* solid = MakeCamera({0, 0, -10});
  solid->clearMode = ClearMode::SolidColor;
  solid->backgroundColor = {0.1f, 0.2f, 0.3f, 1};
  auto glass = scene_.Materials().Add(Material("Glass"));
  glass->SetMode(MaterialMode::Transparent);
  auto glow = scene_.Materials().Add(Material("Glow"));
  glow->SetMode(MaterialMode::Additive);
  // Made at z 2, 8 and 5, which is 12, 18 and 15 from the camera, so creation order cannot pass
  // for far to near. The additive one is sorted among the others, not apart from them.
  Renderer({0, 0, 2}, kQuadMesh, glass);
  Renderer({0, 0, 8}, kQuadMesh, glow);
  Renderer({0, 0, 5}, kQuadMesh, glass);

  GameObject* settings = Object("Lighting");
  auto* lighting = settings->AddComponent<SceneLighting>();
  lighting->ambientColor = {0.5f, 0.4f, 0.2f, 1};
  lighting->ambientIntensity = 0.5f;
  lighting->skyColor = {0.6f, 0.7f, 0.8f, 1};
  lighting->fog.enabled = true;
  lighting->fog.mode = FogMode::Linear;
  lighting->fog.start = 10;
  lighting->fog.end = 80;
  auto* sun = Object("Sun", Vec3(0), {90, 0, 0})->AddComponent<Light>();
  sun->intensity = 1.5f;
  auto* lamp = Object("Lamp", {3, 4, 5})->AddComponent<Light>();
  lamp->type = Light::Kind::Point;
  lamp->range = 7;
  Object("Off")->AddComponent<Light>()->SetEnabled(false);

  const RenderList& list = Build();
  ASSERT_EQ(list.views.size(), 3u);
  EXPECT_EQ(list.views[0].camera.Get(), &world->Object());
  EXPECT_EQ(list.views[1].camera.Get(), &solid->Object());
  EXPECT_EQ(list.views[2].camera.Get(), &overlay->Object());
  EXPECT_EQ(list.views[0].clearColor, Color(0.6f, 0.7f, 0.8f, 1));  // the sky
  EXPECT_EQ(list.views[1].clearColor, Color(0.1f, 0.2f, 0.3f, 1));
  EXPECT_EQ(list.views[2].clear, ClearMode::DepthOnly);
  EXPECT_EQ(list.views[0].viewport, (ViewportPixels{0, 0, 1280, 720}));
  EXPECT_EQ(list.width, 1280);
  EXPECT_EQ(list.height, 720);

  const RenderView& v = list.views[0];
  // Transparent and additive materials both go to the transparent list, so nothing is left for the
  // opaque one.
  EXPECT_TRUE(v.opaque.empty());
  ASSERT_EQ(v.transparent.size(), 3u);
  EXPECT_EQ(Translation(v.transparent[0].instance.model).z, 8);
  EXPECT_EQ(v.transparent[0].blend, BlendMode::Additive);
  EXPECT_EQ(Translation(v.transparent[1].instance.model).z, 5);
  EXPECT_EQ(Translation(v.transparent[2].instance.model).z, 2);
  EXPECT_EQ(v.transparent[2].blend, BlendMode::Alpha);

  // The colour is multiplied by the intensity, 0.5 * 0.5 = 0.25, 0.4 * 0.5 = 0.2 and 0.2 * 0.5 =
  // 0.1, while alpha stays 1.
  EXPECT_EQ(list.ambient, Color(0.25f, 0.2f, 0.1f, 1));
  EXPECT_TRUE(list.fog.enabled);
  EXPECT_EQ(list.fog.end, 80);
  // Three lights were made; the disabled one is left out.
  ASSERT_EQ(list.lights.size(), 2u);
  EXPECT_EQ(list.lights[0].kind, RenderLight::Kind::Directional);
  ExpectVec(list.lights[0].direction, {0, -1, 0});  // pitched down 90 degrees
  EXPECT_EQ(list.lights[0].intensity, 1.5f);
  EXPECT_EQ(list.lights[1].kind, RenderLight::Kind::Point);
  EXPECT_EQ(list.lights[1].position, Vec3(3, 4, 5));
  EXPECT_EQ(list.lights[1].range, 7);

  // The settings belong to their scene object: without it the defaults return.
  engine_.DestroyImmediate(settings);
  // A list that was never built supplies the expected sky, so the test does not repeat the default
  // colour.
  const RenderList defaults;
  EXPECT_FALSE(Build().fog.enabled);
  // This reads the list that the Build call just above refilled, so the two checks must keep their
  // order.
  EXPECT_EQ(list_.views[0].clearColor, defaults.sky);
}

TEST_F(RenderListTest, ChildrenDrawAtTheirWorldPlacement) {
  MakeCamera({0, 0, -10});
  // The yaw of 90 turns the child's local +z to world +x, and the scale of 2 doubles its offset.
  GameObject* parent = Object("Parent", {5, 0, 0}, {0, 90, 0}, Vec3(2));
  GameObject* child = engine_.CreateObject("Child", &parent->GetTransform());
  child->GetTransform().SetLocalPosition({0, 0, 1});
  auto* r = child->AddComponent<MeshRenderer>();
  r->SetMesh(kSphereMesh);
  r->SetSharedMaterial(red_);
  const RenderView& v = Build().views[0];
  ASSERT_EQ(v.instances.size(), 1u);
  const Mat4& m = v.instances[0].model;
  // Local (0, 0, 1), scaled by 2 and turned to +x, from (5, 0, 0).
  ExpectVec(Vec3(m[3]), {7, 0, 0});
  // A point on the sphere's surface, 0.5 ahead of its centre, lies 1.5 ahead of the parent;
  // doubled to 3 and added to x 5, that gives 8.
  ExpectVec(Vec3(m * Vec4(0, 0, 0.5f, 1)), {8, 0, 0});
}

TEST_F(RenderListTest, TemplatesNameTheMeshMaterialAndCameraFields) {
  // The template names its components by string, so their types are registered before it is
  // instantiated.
  RegisterRenderTypes(engine_.Types());
  ObjectTemplate t;
  t.name = "Prop";
  t.root.name = "Prop";
  ComponentSpec renderer{"MeshRenderer"};
  // "Blue" is the name the fixture's constructor gave the material it added to the library, which
  // is why blue_ is expected below.
  renderer.fields = Data(Data::Table{{"mesh", Data("Capsule")}, {"material", Data("Blue")}});
  ComponentSpec camera{"Camera"};
  camera.fields = Data(Data::Table{{"fieldOfView", Data(75.0)}, {"depth", Data(3)}, {"clearMode", Data(1)}});
  t.root.components = {renderer, camera};
  // The quaternion takes w first, so this one means no turn.
  GameObject* o = engine_.Instantiate(t, {0, 0, 0}, Quat(1, 0, 0, 0));
  ASSERT_NE(o, nullptr);
  auto* r = o->GetComponent<MeshRenderer>();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Mesh(), scene_.Meshes().Find(kCapsuleMesh));
  EXPECT_EQ(r->SharedMaterial(), blue_);
  auto* c = o->GetComponent<Camera>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->fieldOfView, 75);
  EXPECT_EQ(c->depth, 3);
  EXPECT_EQ(c->clearMode, ClearMode::SolidColor);
  // A copy of the object wears the same shared material and keeps an own copy apart.
  r->GetMaterial().SetColor({0, 1, 0, 1});
  // The copy is made after r has taken a material of its own, so there is one to carry over.
  GameObject* copy = engine_.Instantiate(*o, {1, 0, 0}, Quat(1, 0, 0, 0));
  auto* rc = copy->GetComponent<MeshRenderer>();
  EXPECT_EQ(rc->SharedMaterial(), blue_);
  ASSERT_TRUE(rc->HasOwnMaterial());
  // Different pointers with equal colours show that the own material was duplicated, not shared
  // between the two objects.
  EXPECT_NE(rc->DrawnMaterial(), r->DrawnMaterial());
  EXPECT_EQ(rc->DrawnMaterial()->GetColor(), Color(0, 1, 0, 1));
}

}  // namespace
}  // namespace engine
