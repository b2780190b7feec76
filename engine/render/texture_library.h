#pragma once
// The textures of one engine instance by name: loaded from image files (PNG, JPEG, TGA, BMP) or
// made by code. Materials and sprites name textures; a renderer reads them by handle.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/module.h"
#include "engine/render/render_ids.h"
#include "engine/render/texture.h"

namespace engine {

class Engine;

class TextureLibrary final : public Module {
 public:
  static constexpr ModuleStage kStage = ModuleStage::Render;
  explicit TextureLibrary(Engine& engine);
  ~TextureLibrary() override;

  // Adds the texture, or replaces the one of the same name (keeping its handle, bumping its
  // version). A texture whose pixel count does not match its size is refused: None.
  TextureId Add(Texture texture);
  // Reads an image file as the texture `name`. On failure nothing changes, the reason is
  // logged (and put in `error` when given) and the result is None.
  TextureId Load(std::string name, const std::string& path, std::string* error = nullptr);
  // Decodes an image file held in memory, as Load does.
  TextureId Decode(std::string name, const std::uint8_t* bytes, std::size_t size, std::string* error = nullptr);

  TextureId Find(std::string_view name) const;
  const Texture* Get(TextureId id) const;
  const Texture* Get(std::string_view name) const { return Get(Find(name)); }
  std::size_t Count() const { return textures_.size(); }
  // Grows with every addition or replacement, so caches of name lookups know when to look again.
  unsigned Revision() const { return revision_; }

 private:
  Engine& engine_;
  std::vector<std::unique_ptr<Texture>> textures_;  // handle - 1
  std::map<std::string, TextureId, std::less<>> byName_;
  unsigned revision_ = 1;
};

}  // namespace engine
