/*
 * Keeps textures in a list, where a handle is the position plus one, and a map from names to
 * handles beside it. Load and Decode turn a file or bytes into a Texture and pass it to Add, or
 * pass the reason to Fail. Nothing removes a texture, so a handle stays good as long as the
 * library lives.
 */
#include "engine/render/texture_library.h"

#include "engine/core/engine.h"
#include "engine/render/image_file.h"

namespace engine {
namespace {

TextureId Fail(Log& log, std::string* error, std::string text) {
  log.Error(text);
  if (error != nullptr) *error = std::move(text);
  return TextureId::None;
}

}  // namespace

TextureLibrary::TextureLibrary(Engine& engine) : engine_(engine) {}
TextureLibrary::~TextureLibrary() = default;

TextureId TextureLibrary::Add(Texture texture) {
  if (!texture.Valid()) return TextureId::None;
  // Invalid textures have already returned, so the revision moves only when the contents do.
  ++revision_;
  if (const TextureId existing = Find(texture.name); existing != TextureId::None) {
    Texture& slot = *textures_[static_cast<std::size_t>(existing) - 1];
    // Read from the slot before the assignment overwrites it. Assigning in place keeps the handle
    // and the address Get has given out.
    texture.version = slot.version + 1;
    slot = std::move(texture);
    return existing;
  }
  textures_.push_back(std::make_unique<Texture>(std::move(texture)));
  // Taken after the push, so the first handle is 1; Get answers nullptr for 0.
  const TextureId id = static_cast<TextureId>(textures_.size());
  // The parameter has been moved from, so the name comes from the stored texture.
  byName_.emplace(textures_.back()->name, id);
  return id;
}

TextureId TextureLibrary::Load(std::string name, const std::string& path, std::string* error) {
  std::string reason;
  auto t = ReadImageFile(std::move(name), path, reason);
  return t ? Add(std::move(*t)) : Fail(engine_.GetLog(), error, std::move(reason));
}

TextureId TextureLibrary::Decode(std::string name, const std::uint8_t* bytes, std::size_t size, std::string* error) {
  std::string reason;
  auto t = DecodeImage(std::move(name), bytes, size, reason);
  return t ? Add(std::move(*t)) : Fail(engine_.GetLog(), error, std::move(reason));
}

TextureId TextureLibrary::Find(std::string_view name) const {
  const auto it = byName_.find(name);
  return it == byName_.end() ? TextureId::None : it->second;
}

const Texture* TextureLibrary::Get(TextureId id) const {
  const auto index = static_cast<std::size_t>(id);
  return index == 0 || index > textures_.size() ? nullptr : textures_[index - 1].get();
}

}  // namespace engine
