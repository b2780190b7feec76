#pragma once
// Places rectangles into a fixed area row by row ("shelves"), with a one-pixel gap between
// them so that filtering never bleeds a neighbour in.
#include <optional>

#include "platform/gles/pixel_rect.h"

namespace platform {

class ShelfPacker {
 public:
  ShelfPacker(int width, int height) : width_(width), height_(height) {}
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Where a `width` x `height` rectangle goes; nothing when it does not fit any more.
  std::optional<PixelRect> Place(int width, int height);

 private:
  int width_, height_;
  int x_ = 0, y_ = 0, shelfHeight_ = 0;
};

}  // namespace platform
