#pragma once
// Everything the game reads from its data files, parsed once and shared (read-only) by every
// engine instance that runs the game.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/map_data.h"
#include "content/model_reader.h"
#include "content/sprite.h"
#include "content/surface_looks.h"
#include "engine/anim/animation_clip.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/object_template.h"
#include "engine/gui/gui_style.h"
#include "net/package/creation_rules.h"

namespace content {

// The menu scene, or any other scene made of objects only.
struct ObjectScene {
  std::string name;
  // A map whose geometry, lighting and objects are built behind the scene's own objects (drawn
  // only: no colliders, no reference points); empty for none.
  std::string backdrop;
  std::vector<engine::ObjectSpec> objects;
};

struct GameContent {
  std::string directory;
  ObjectScene menu;  // build index 0
  std::vector<MapData> maps;  // build indices from 1, in this order
  std::vector<engine::ObjectTemplate> templates;
  std::vector<std::string> qualityLevels;
  std::shared_ptr<const engine::GuiSkin> skin;
  // The skin's sprites, a preview of every map and the default preview.
  std::vector<Sprite> sprites;
  // How the maps' boxes look by tag (with its painted textures).
  SurfaceLooks surfaces;
  // Meshes and materials for templates' renderers (with their painted textures).
  Models models;
  // Sounds made by the synthesiser, by name, for templates' weapons and sources.
  std::vector<engine::AudioClip> sounds;
  // Clips for templates' Animations (the soldier body's and the weapons'), shared by every
  // engine that installs the content.
  std::vector<std::shared_ptr<const engine::AnimationClip>> animations;
  // The templates peers create over the network, which the client package holds them to.
  net::CreationRules creationRules;

  const Sprite* FindSprite(std::string_view name) const;
  const MapData* FindMap(std::string_view name) const;
};

}  // namespace content
