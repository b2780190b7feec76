/*
 * Stores a material's colours and texture names and resolves the main texture's name to a handle
 * on demand. The names "_Color" and "_MainTex" are routed to their own members and never enter the
 * maps, so both ways of access see one value.
 */
#include "engine/render/material.h"

#include "engine/render/texture_library.h"

namespace engine {
namespace {
// Gives GetTexture something lasting to return by reference when a property is unknown.
const std::string kNoTexture;
}  // namespace

void Material::SetMainTexture(std::string textureName) {
  mainTexture_ = std::move(textureName);
  // Revision 0 marks the cached handle as stale, which makes MainTextureId search for the new
  // name.
  cachedRevision_ = 0;
}

void Material::SetColor(std::string_view property, const Color& c) {
  if (property == kColorProperty) {
    color_ = c;
    return;
  }
  // Searching by string_view first means a key string is built only for a new property.
  if (auto it = colors_.find(property); it != colors_.end()) {
    it->second = c;
  } else {
    colors_.emplace(std::string(property), c);
  }
}

Color Material::GetColor(std::string_view property) const {
  if (property == kColorProperty) return color_;
  const auto it = colors_.find(property);
  return it == colors_.end() ? Color::White() : it->second;
}

bool Material::HasColor(std::string_view property) const {
  return property == kColorProperty || colors_.find(property) != colors_.end();
}

void Material::SetTexture(std::string_view property, std::string textureName) {
  if (property == kMainTexProperty) {
    SetMainTexture(std::move(textureName));
    return;
  }
  if (auto it = textures_.find(property); it != textures_.end()) {
    it->second = std::move(textureName);
  } else {
    textures_.emplace(std::string(property), std::move(textureName));
  }
}

const std::string& Material::GetTexture(std::string_view property) const {
  if (property == kMainTexProperty) return mainTexture_;
  const auto it = textures_.find(property);
  return it == textures_.end() ? kNoTexture : it->second;
}

bool Material::HasTexture(std::string_view property) const {
  return property == kMainTexProperty || textures_.find(property) != textures_.end();
}

TextureId Material::MainTextureId(const TextureLibrary& textures) const {
  // A found handle never changes (replacing a texture keeps it); a missing one may appear.
  if (cachedRevision_ != textures.Revision() && (cachedMain_ == TextureId::None || cachedRevision_ == 0)) {
    // A name missing at revision 3 is not searched again until the revision moves on, while a
    // found handle is kept until SetMainTexture resets the cache.
    cachedMain_ = mainTexture_.empty() ? TextureId::None : textures.Find(mainTexture_);
    cachedRevision_ = textures.Revision();
  }
  return cachedMain_;
}

}  // namespace engine
