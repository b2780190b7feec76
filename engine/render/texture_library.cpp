#include "engine/render/texture_library.h"

#include <fstream>
#include <iterator>
#include <limits>

#include "engine/core/engine.h"
#define STB_IMAGE_IMPLEMENTATION
#include "engine/render/stb_image_impl.h"

namespace engine {
namespace {

constexpr std::size_t kMaxFileBytes = 64u << 20;
constexpr int kMaxSide = 8192;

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
  ++revision_;
  if (const TextureId existing = Find(texture.name); existing != TextureId::None) {
    Texture& slot = *textures_[static_cast<std::size_t>(existing) - 1];
    texture.version = slot.version + 1;
    slot = std::move(texture);
    return existing;
  }
  textures_.push_back(std::make_unique<Texture>(std::move(texture)));
  const TextureId id = static_cast<TextureId>(textures_.size());
  byName_.emplace(textures_.back()->name, id);
  return id;
}

TextureId TextureLibrary::Load(std::string name, const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(engine_.GetLog(), error, "Texture \"" + name + "\": cannot open " + path);
  std::vector<std::uint8_t> bytes;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.insert(bytes.end(), buffer, buffer + in.gcount());
    if (bytes.size() > kMaxFileBytes)
      return Fail(engine_.GetLog(), error, "Texture \"" + name + "\": " + path + " is larger than 64 MiB");
  }
  std::string reason;
  const TextureId id = Decode(name, bytes.data(), bytes.size(), &reason);
  if (id == TextureId::None && error != nullptr) *error = reason + " (" + path + ")";
  return id;
}

TextureId TextureLibrary::Decode(std::string name, const std::uint8_t* bytes, std::size_t size, std::string* error) {
  if (bytes == nullptr || size == 0 || size > kMaxFileBytes)
    return Fail(engine_.GetLog(), error, "Texture \"" + name + "\": no image data");
  int w = 0, h = 0, channels = 0;
  if (stbi_info_from_memory(bytes, static_cast<int>(size), &w, &h, &channels) == 0 || w <= 0 || h <= 0 ||
      w > kMaxSide || h > kMaxSide)
    return Fail(engine_.GetLog(), error,
                "Texture \"" + name + "\": not a readable image of at most 8192 pixels a side");
  stbi_uc* pixels = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &channels, 4);
  if (pixels == nullptr)
    return Fail(engine_.GetLog(), error, "Texture \"" + name + "\": " + std::string(stbi_failure_reason()));
  Texture t(std::move(name), w, h);
  std::copy(pixels, pixels + t.rgba.size(), t.rgba.begin());
  stbi_image_free(pixels);
  return Add(std::move(t));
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
