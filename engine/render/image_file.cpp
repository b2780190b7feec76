/*
 * Decodes image bytes into a Texture with stb_image. ReadImageFile only gathers the file's bytes
 * and leaves checking and decoding to DecodeImage, so both report failure alike.
 */
#include "engine/render/image_file.h"

#include <algorithm>
#include <fstream>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include "engine/render/stb_image_impl.h"

namespace engine {

std::optional<Texture> DecodeImage(std::string name, const std::uint8_t* bytes, std::size_t size, std::string& error) {
  // The size limit also keeps the casts to int below from overflowing.
  if (bytes == nullptr || size == 0 || size > kMaxImageFileBytes) {
    error = "Texture \"" + name + "\": no image data";
    return std::nullopt;
  }
  int w = 0, h = 0, channels = 0;
  // The header is read first so that an oversized picture is refused before memory for its pixels
  // is allocated.
  if (stbi_info_from_memory(bytes, static_cast<int>(size), &w, &h, &channels) == 0 || w <= 0 || h <= 0 ||
      w > kMaxImageSide || h > kMaxImageSide) {
    error = "Texture \"" + name + "\": not a readable image of at most 8192 pixels a side";
    return std::nullopt;
  }
  // Asking for 4 channels makes stb expand grey or RGB images to RGBA, whatever count it reports
  // in channels.
  stbi_uc* pixels = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &channels, 4);
  if (pixels == nullptr) {
    error = "Texture \"" + name + "\": " + std::string(stbi_failure_reason());
    return std::nullopt;
  }
  Texture t(std::move(name), w, h);
  std::copy(pixels, pixels + t.rgba.size(), t.rgba.begin());
  stbi_image_free(pixels);
  return t;
}

std::optional<Texture> ReadImageFile(std::string name, const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "Texture \"" + name + "\": cannot open " + path;
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  char buffer[65536];
  // The last read usually comes up short and fails, yet still delivers bytes, hence the gcount
  // test: 100000 bytes arrive as 65536 and then 34464.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.insert(bytes.end(), buffer, buffer + in.gcount());
    if (bytes.size() > kMaxImageFileBytes) {
      error = "Texture \"" + name + "\": " + path + " is larger than 64 MiB";
      return std::nullopt;
    }
  }
  auto t = DecodeImage(std::move(name), bytes.data(), bytes.size(), error);
  if (!t) error += " (" + path + ")";
  return t;
}

}  // namespace engine
