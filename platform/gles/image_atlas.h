#pragma once
// The GUI's and the canvas's images packed into one RGBA texture (rows from the top), so that
// backgrounds, icons and map previews of a frame share one texture. A white patch at the origin
// serves flat colours.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gles/pixel_rect.h"
#include "platform/gles/shelf_packer.h"

namespace platform {

class ImageAtlas {
 public:
  static constexpr int kWidth = 2048;
  static constexpr int kHeight = 1024;
  ImageAtlas();

  // False when the pixels do not match the size or no room is left; a name added again keeps
  // its first image.
  bool Add(std::string name, int width, int height, std::span<const std::uint8_t> rgba);
  const PixelRect* Find(std::string_view name) const;
  // The white patch (inset by a pixel so that filtering stays inside it).
  PixelRect White() const { return {1, 1, 2, 2}; }

  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
  // True once after every change: the GPU copy must be refreshed.
  bool TakeChanged();

 private:
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  ShelfPacker packer_{kWidth, kHeight};
  std::vector<std::uint8_t> pixels_;
  std::unordered_map<std::string, PixelRect, NameHash, std::equal_to<>> images_;
  bool changed_ = true;
};

}  // namespace platform
