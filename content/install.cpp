/*
 * Hands loaded content over to an engine's libraries and registers a builder for each scene.
 * Install first registers the component types and templates, then the scenes, and after them the
 * display names, looks, sounds, clips and network rules. The scene builders run later and read the
 * content through plain pointers, so the shared content is stored in the InstalledContent module
 * at the end.
 */
#include "content/install.h"

#include "content/component_types.h"
#include "content/scene_builder.h"
#include "engine/anim/animation_system.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/render/material.h"
#include "engine/render/render_scene.h"
#include "engine/render/texture_library.h"
#include "game/settings/skin_library.h"
#include "net/package/network_client.h"

namespace content {

namespace {

// The pictures by name for whoever draws (GUI skin images, map previews, surface and model
// textures), the content's meshes, and the shared materials of the models and the surfaces.
void InstallLooks(engine::Engine& engine, const GameContent& content) {
  engine::TextureLibrary& textures = engine.Get<engine::TextureLibrary>();
  for (const Sprite& s : content.sprites) textures.Add(s);
  for (const Sprite& s : content.surfaces.textures) textures.Add(s);
  for (const Sprite& s : content.models.textures) textures.Add(s);
  engine::RenderScene& scene = engine.Get<engine::RenderScene>();
  for (const engine::Mesh& m : content.models.meshes) scene.Meshes().Add(m);
  engine::MaterialLibrary& materials = scene.Materials();
  for (const engine::Material& m : content.models.materials) materials.Add(m);
  for (const SurfaceLook& look : content.surfaces.looks) {
    // The material is stored under the name SurfaceMaterialName makes from the tag, not under the
    // tag itself, so lookups must build the name the same way.
    engine::Material m(SurfaceMaterialName(look.tag));
    m.SetColor(look.color);
    m.SetMainTexture(look.texture);
    m.SetMainTextureScale({look.tiling, look.tiling});
    m.SetWorldUV(true);
    materials.Add(std::move(m));
  }
}

}  // namespace

void Install(engine::Engine& engine, std::shared_ptr<const GameContent> content) {
  RegisterComponentTypes(engine.Types());
  for (const engine::ObjectTemplate& t : content->templates) engine.Templates().Add(t);
  // The builders capture this plain pointer. It stays good after content is moved into the module,
  // because the move passes on ownership without moving the GameContent object.
  const GameContent* c = content.get();
  // Scenes are numbered in the order they are added, so the menu must come before the maps to get
  // index 0.
  engine.Scenes().Add({c->menu.name, [c](engine::Engine& e) {
                         if (const MapData* backdrop = c->FindMap(c->menu.backdrop))
                           BuildBackdrop(e, *backdrop, c->surfaces);
                         BuildObjectScene(e, c->menu);
                       }});
  for (const MapData& map : c->maps) {
    // This is the address of the element inside the content's vector, not of a loop variable, so
    // each builder keeps its own map. The content is const here, so the vector doesn't reallocate.
    const MapData* m = &map;
    engine.Scenes().Add({map.name, [m, c](engine::Engine& e) { BuildMap(e, *m, c->surfaces); }});
  }
  engine.GetDisplay().SetQualityNames(c->qualityLevels);
  if (c->skin) engine.Get<game::SkinLibrary>().Add(c->skin);
  InstallLooks(engine, *c);
  for (const engine::AudioClip& clip : c->sounds) engine.Get<engine::AudioSystem>().Clips().Add(clip);
  for (const auto& clip : c->animations) engine.Get<engine::AnimationSystem>().Clips().Add(clip);
  // The client is optional: an engine without one still installs the rest.
  if (auto* client = engine.Find<net::NetworkClient>()) client->SetCreationRules(c->creationRules);
  // The module keeps the content alive for the scene builders above.
  engine.Emplace<InstalledContent>().content_ = std::move(content);
}

}  // namespace content
