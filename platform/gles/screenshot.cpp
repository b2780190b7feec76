/*
 * Copies the bound framebuffer into memory, turns it the right way up and writes it as an opaque
 * PNG. The frame must already be drawn, with its GL context current.
 */
#include "platform/gles/screenshot.h"

#include <cstdint>
#include <vector>

#include "platform/gles/gl.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace platform {

bool WriteScreenshot(const std::string& path, int width, int height, std::string* error) {
  if (width <= 0 || height <= 0) {
    if (error != nullptr) *error = "nothing to read back";
    return false;
  }
  // Widening the first factor makes the whole product size_t, so a large frame does not overflow
  // int.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  // Rows must be tightly packed, since the copy below steps by exactly width * 4 bytes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // GL reads rows from the bottom up; the file wants them from the top, and opaque.
  std::vector<std::uint8_t> rows(pixels.size());
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    // With height 3, output row 0 comes from GL row 2.
    const std::uint8_t* from = pixels.data() + static_cast<std::size_t>(height - 1 - y) * stride;
    std::uint8_t* to = rows.data() + static_cast<std::size_t>(y) * stride;
    for (std::size_t i = 0; i < stride; i += 4) {
      to[i] = from[i];
      to[i + 1] = from[i + 1];
      to[i + 2] = from[i + 2];
      to[i + 3] = 255;
    }
  }
  if (stbi_write_png(path.c_str(), width, height, 4, rows.data(), static_cast<int>(stride)) == 0) {
    if (error != nullptr) *error = path + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace platform
