/*
 * Copies images into one CPU-side pixel array and records each rectangle by name. Add raises the
 * flag that TakeChanged reads and clears; Find only looks up, and its pointer stays valid as more
 * images are added.
 */
#include "platform/gles/image_atlas.h"

#include <algorithm>
#include <utility>

namespace platform {

ImageAtlas::ImageAtlas() : pixels_(static_cast<std::size_t>(kWidth) * kHeight * 4, 0) {
  // Must be the first placement: the fill below and White() both assume the patch starts at 0, 0.
  const std::optional<PixelRect> white = packer_.Place(4, 4);
  for (int y = 0; y < white->height; ++y) {
    std::fill_n(pixels_.begin() + (static_cast<std::ptrdiff_t>(y) * kWidth) * 4, white->width * 4, std::uint8_t{255});
  }
}

bool ImageAtlas::Add(std::string name, int width, int height, std::span<const std::uint8_t> rgba) {
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) return false;
  // Checked before packing, so a repeated name uses no more room.
  if (images_.contains(name)) return true;
  const std::optional<PixelRect> at = packer_.Place(width, height);
  if (!at) return false;
  for (int y = 0; y < height; ++y) {
    const auto row = rgba.subspan(static_cast<std::size_t>(y) * width * 4, static_cast<std::size_t>(width) * 4);
    std::copy(row.begin(), row.end(),
              pixels_.begin() + ((static_cast<std::ptrdiff_t>(at->y) + y) * kWidth + at->x) * 4);
  }
  images_.emplace(std::move(name), *at);
  changed_ = true;
  return true;
}

const PixelRect* ImageAtlas::Find(std::string_view name) const {
  const auto it = images_.find(name);
  return it == images_.end() ? nullptr : &it->second;
}

bool ImageAtlas::TakeChanged() { return std::exchange(changed_, false); }

}  // namespace platform
