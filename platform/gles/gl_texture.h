#pragma once
// A 2D texture, deleted with its owner, uploaded whole from CPU pixels (rows from the top).
#include <cstdint>
#include <span>

#include "platform/gles/gl.h"

namespace platform {

class GlTexture {
 public:
  enum class Format { Rgba, Coverage };
  GlTexture() = default;
  ~GlTexture();
  GlTexture(GlTexture&& other) noexcept;
  GlTexture& operator=(GlTexture&& other) noexcept;
  GlTexture(const GlTexture&) = delete;
  GlTexture& operator=(const GlTexture&) = delete;

  // Creates the texture on first use; `repeat` tiles it (for surfaces) instead of clamping.
  void Upload(int width, int height, Format format, std::span<const std::uint8_t> pixels, bool repeat = false,
              bool mipmaps = false);
  void Bind(int unit) const;
  GLuint Id() const { return id_; }

 private:
  GLuint id_ = 0;
};

}  // namespace platform
