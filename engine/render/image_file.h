#pragma once
// Image files (PNG, JPEG, TGA, BMP) read into textures, for the texture library and for content
// that ships pictures. At most 64 MiB a file and 8192 pixels a side.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/render/texture.h"

namespace engine {

inline constexpr std::size_t kMaxImageFileBytes = 64u << 20;
inline constexpr int kMaxImageSide = 8192;

// Decodes a whole image file held in memory as the texture `name` (RGBA, rows from the top). On
// failure: nothing, with the reason in `error` (naming the texture).
std::optional<Texture> DecodeImage(std::string name, const std::uint8_t* bytes, std::size_t size, std::string& error);
// Reads and decodes the file at `path`; the reason then names the path too.
std::optional<Texture> ReadImageFile(std::string name, const std::string& path, std::string& error);

}  // namespace engine
