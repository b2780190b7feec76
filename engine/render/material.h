#pragma once
// How a surface looks: a colour and a main texture, plus any further named colour and texture
// properties. "_Color" is the colour and "_MainTex" the main texture; other names are kept for
// whoever reads them. Textures are named (see TextureLibrary); an empty name is no texture.
//
// Materials are shared: every renderer given the same one shows a change to it. A renderer asked
// for its own material (MeshRenderer::GetMaterial) gets a copy first, which it alone wears.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "engine/math/types.h"
#include "engine/render/render_ids.h"
#include "engine/render/render_list.h"

namespace engine {

class TextureLibrary;

inline constexpr std::string_view kColorProperty = "_Color";
inline constexpr std::string_view kMainTexProperty = "_MainTex";

enum class MaterialMode : std::uint8_t { Opaque, Transparent, Additive };

class Material {
 public:
  explicit Material(std::string name = "Material") : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  Color GetColor() const { return color_; }
  void SetColor(const Color& c) { color_ = c; }
  const std::string& MainTexture() const { return mainTexture_; }
  void SetMainTexture(std::string textureName);
  // Texture coordinates are multiplied by this (tiling).
  Vec2 MainTextureScale() const { return mainTextureScale_; }
  void SetMainTextureScale(Vec2 scale) { mainTextureScale_ = scale; }
  // Texture coordinates from the world position (see RenderBatch::worldUV).
  bool WorldUV() const { return worldUV_; }
  void SetWorldUV(bool world) { worldUV_ = world; }

  MaterialMode Mode() const { return mode_; }
  void SetMode(MaterialMode mode) { mode_ = mode; }

  // Named properties; "_Color" and "_MainTex" are the colour and main texture above. Unknown
  // names read as white and as no texture.
  void SetColor(std::string_view property, const Color& c);
  Color GetColor(std::string_view property) const;
  bool HasColor(std::string_view property) const;
  void SetTexture(std::string_view property, std::string textureName);
  const std::string& GetTexture(std::string_view property) const;
  bool HasTexture(std::string_view property) const;
  // The named textures besides the main one, by property.
  const std::map<std::string, std::string, std::less<>>& Textures() const { return textures_; }

  // The main texture's handle in `textures` (None when unnamed or not there). Cached: a name
  // is looked up again only when the library has changed since.
  TextureId MainTextureId(const TextureLibrary& textures) const;

 private:
  std::string name_;
  Color color_{1, 1, 1, 1};
  std::string mainTexture_;
  Vec2 mainTextureScale_{1, 1};
  bool worldUV_ = false;
  MaterialMode mode_ = MaterialMode::Opaque;
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, std::string, std::less<>> textures_;
  mutable TextureId cachedMain_ = TextureId::None;
  mutable unsigned cachedRevision_ = 0;
};

}  // namespace engine
