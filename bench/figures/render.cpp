// Building one frame's render list: the Harbour map as the content loader builds it, with 16
// soldiers of 20 bones each (a dozen body parts and the content's rifle drawn per soldier), a few
// impact bursts in the air, the view camera and a first-person weapon camera over it.
#include <string>
#include <vector>

#include "content/content_loader.h"
#include "content/install.h"
#include "engine/core/engine.h"
#include "engine/install/engine_modules.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_library.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_burst.h"
#include "engine/render/render_list.h"
#include "engine/render/render_scene.h"
#include "game/match/game_modules.h"
#include "net/package/client_modules.h"
#include "platform/host/host_platform.h"
#include "report.h"

namespace {

using engine::Vec3;

// Used as a bit number in the culling masks below: layer 8 is the mask 1u << 8 = 256.
constexpr int kWeaponLayer = 8;
constexpr std::string_view kRifle = "weapon/rifle";  // described in the content
const char* const kBones[] = {"Hips",      "Spine",    "Spine1", "Spine2",    "Neck",      "Head",     "LShoulder",
                              "LUpperArm", "LForearm", "LHand",  "RShoulder", "RUpperArm", "RForearm", "RHand",
                              "LThigh",    "LCalf",    "LFoot",  "RThigh",    "RCalf",     "RFoot"};
// Index into kBones of each bone's parent, -1 for the soldier's root. A parent must stand before
// its children, because Soldier looks it up among the bones it has already made. RShoulder, entry
// 10, hangs on 3, Spine2.
const int kParent[] = {-1, 0, 1, 2, 3, 4, 3, 6, 7, 8, 3, 10, 11, 12, 0, 14, 15, 0, 17, 18};
// Bones that carry a body part, and its mesh.
const std::pair<int, std::string_view> kParts[] = {
    {0, engine::kBoxMesh},      {2, engine::kBoxMesh},      {5, engine::kSphereMesh},   {7, engine::kCapsuleMesh},
    {8, engine::kCapsuleMesh},  {11, engine::kCapsuleMesh}, {12, engine::kCapsuleMesh}, {14, engine::kCapsuleMesh},
    {15, engine::kCapsuleMesh}, {16, engine::kBoxMesh},     {17, engine::kCapsuleMesh}, {18, engine::kCapsuleMesh}};

// Adds one drawn object under a bone or weapon. The material is set as shared, so parts with the
// same mesh and material are not split up by copies of their own.
void Part(engine::Engine& e, engine::Transform& parent, std::string_view mesh, const std::string& material,
          Vec3 scale) {
  engine::GameObject* o = e.CreateObject("Part", &parent);
  o->GetTransform().SetLocalScale(scale);
  auto* r = o->AddComponent<engine::MeshRenderer>();
  r->SetMesh(mesh);
  r->SetSharedMaterial(material);
}

// Places soldier i on a circle of radius 12. Sixteen steps of 22.5 degrees close the circle:
// soldier 4 stands at 90 degrees, so x = 12 and z = 0, with a yaw of 270.
void Soldier(engine::Engine& e, int i) {
  engine::GameObject* root = e.CreateObject("Soldier");
  const float angle = static_cast<float>(i) * 22.5f;
  root->GetTransform().SetLocalPosition(
      {std::sin(angle * engine::math::kDeg2Rad) * 12, 0, std::cos(angle * engine::math::kDeg2Rad) * 12});
  root->GetTransform().SetLocalRotation(engine::math::Euler(0, angle + 180, 0));
  std::vector<engine::Transform*> bones;
  for (int b = 0; b < 20; ++b) {
    // The root takes the hips; any other bone finds its parent in the part of the list built so
    // far.
    engine::Transform* parent = kParent[b] < 0 ? &root->GetTransform() : bones[static_cast<std::size_t>(kParent[b])];
    engine::GameObject* bone = e.CreateObject(kBones[b], parent);
    // The hips sit 1 unit above the root and each further bone 0.12 above its parent. The tilt
    // repeats 0, 3, 6, 9, 12 degrees, so the chain has real rotations to combine.
    bone->GetTransform().SetLocalPosition({0, b == 0 ? 1.0f : 0.12f, 0});
    bone->GetTransform().SetLocalRotation(engine::math::Euler(3.0f * static_cast<float>(b % 5), 0, 0));
    bones.push_back(&bone->GetTransform());
  }
  // Even and odd soldiers differ in material, which gives eight of each team.
  const std::string team = i % 2 == 0 ? "soldier/teamA" : "soldier/teamB";
  for (const auto& [bone, mesh] : kParts)
    Part(e, *bones[static_cast<std::size_t>(bone)], mesh, team, {0.25f, 0.3f, 0.25f});
  // Bone 13 is RHand. With the twelve body parts this makes 13 renderers a soldier, 208 for the
  // sixteen.
  Part(e, *bones[13], kRifle, "weapon/metal", Vec3(1));
  // Every fourth soldier runs a muzzle flash, in its own copy of the material.
  if (i % 4 == 0) {
    engine::GameObject* flash = e.CreateObject("Flash", bones[13]);
    auto* r = flash->AddComponent<engine::MeshRenderer>();
    r->SetMesh(engine::kQuadMesh);
    r->SetSharedMaterial("effect/muzzleFlash");
    // GetMaterial has to follow SetSharedMaterial, since the colour is meant for this renderer's
    // copy of that material. Soldiers 0, 4, 8 and 12 get one.
    r->GetMaterial().SetColor({1, 0.9f, 0.5f, 0.8f});
  }
}

}  // namespace

// Loads the content, adds soldiers, impacts and two cameras to the map, then times BuildRenderList
// alone; creating objects and stepping the engine stay outside the measurement.
void Figures_render(bench::Report& report) {
  std::string error;
  auto content = content::LoadContent(platform::BuiltInAssetRoot(), nullptr, &error);
  if (!content) {
    report.Print("render_content_error", 1, error);
    return;
  }
  engine::Engine e(engine::EngineOptions{.platform = platform::HostFiles(), .echoLog = false});
  engine::InstallEngineModules(e);
  net::InstallClientModules(e);
  game::InstallGameModules(e);
  content::Install(e, content);
  e.LoadScene("Harbour");
  e.Step(1.0 / 60);

  engine::RenderScene& scene = e.Get<engine::RenderScene>();
  // Without the rifle or its material the scene would not be the one the figure names, so the run
  // ends with an error line instead of a time.
  if (scene.Meshes().Find(kRifle) == engine::MeshId::None || !scene.Materials().Find("weapon/metal")) {
    report.Print("render_content_error", 1, "the content has no rifle mesh or weapon material");
    return;
  }
  for (int i = 0; i < 16; ++i) Soldier(e, i);
  for (int i = 0; i < 6; ++i) {
    engine::GameObject* impact = e.CreateObject("Impact");
    impact->GetTransform().SetLocalPosition({static_cast<float>(i) * 3 - 8, 1, 6});
    auto* burst = impact->AddComponent<engine::ParticleBurst>();
    burst->count = 16;
    // Far longer than the single 1/60 step that follows, so the bursts are still in the air while
    // the list is built.
    burst->lifetime = 100;
  }
  engine::GameObject* eye = e.CreateObject("PlayerCamera");
  eye->GetTransform().SetLocalPosition({0, 1.7f, -20});
  // The two cameras' masks are complements: this one takes every layer but 8, the weapon camera
  // layer 8 alone, so no layer is seen by both.
  eye->AddComponent<engine::Camera>()->cullingMask = ~(1u << kWeaponLayer);
  engine::GameObject* weaponEye = e.CreateObject("WeaponCamera", &eye->GetTransform());
  auto* weaponCamera = weaponEye->AddComponent<engine::Camera>();
  weaponCamera->depth = 1;
  // Clearing depth but not colour keeps the main view's picture, and the weapon is not hidden by
  // walls that are nearer than it.
  weaponCamera->clearMode = engine::ClearMode::DepthOnly;
  weaponCamera->cullingMask = 1u << kWeaponLayer;
  engine::GameObject* viewWeapon = e.CreateObject("ViewWeapon", &weaponEye->GetTransform());
  viewWeapon->SetLayer(kWeaponLayer);
  viewWeapon->GetTransform().SetLocalPosition({0.2f, -0.2f, 0.5f});
  Part(e, viewWeapon->GetTransform(), kRifle, "weapon/metal", Vec3(1));
  // Runs one frame with the new objects in place before the list is first built.
  e.Step(1.0 / 60);

  engine::RenderList list;
  // The same list is passed to each build, so its storage can be reused, and the last build
  // remains in it for the counts below.
  const double seconds = bench::Report::MedianSeconds(31, 50, [&] { scene.BuildRenderList(list); });
  std::size_t draws = 0, batches = 0;
  for (const engine::RenderView& v : list.views) {
    // Sums over the views: draws are single instances plus transparent items, while batches count
    // the opaque groups, so comparing the two figures shows how much sharing saves.
    draws += v.instances.size() + v.transparent.size();
    batches += v.opaque.size();
  }
  report.Print("render_frame_16_soldiers", seconds * 1e6, "us");
  report.Print("render_frame_16_soldiers_renderers", static_cast<double>(scene.RendererCount()), "renderers");
  report.Print("render_frame_16_soldiers_draws", static_cast<double>(draws), "draws");
  report.Print("render_frame_16_soldiers_batches", static_cast<double>(batches), "batches");
}
