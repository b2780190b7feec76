/*
 * Fills shelves left to right and opens the next below the tallest rectangle so far; earlier
 * shelves are never revisited.
 */
#include "platform/gles/shelf_packer.h"

namespace platform {

std::optional<PixelRect> ShelfPacker::Place(int width, int height) {
  constexpr int kGap = 1;
  if (width <= 0 || height <= 0 || width > width_ || height > height_) return std::nullopt;
  // In a 10-wide area, after a 4x3, a 6-wide one lands at (0, 4).
  if (x_ + width > width_) {
    y_ += shelfHeight_ + kGap;
    x_ = 0;
    shelfHeight_ = 0;
  }
  if (y_ + height > height_) return std::nullopt;
  const PixelRect placed{x_, y_, width, height};
  x_ += width + kGap;
  if (height > shelfHeight_) shelfHeight_ = height;
  return placed;
}

}  // namespace platform
