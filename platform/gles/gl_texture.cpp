/*
 * Owns one GL texture name, created by the first accepted upload and reused by later ones. Upload
 * leaves the texture bound on whichever unit is active, so a caller can adjust its parameters
 * right afterwards; Bind selects the unit itself.
 */
#include "platform/gles/gl_texture.h"

#include <utility>

namespace platform {

GlTexture::~GlTexture() {
  if (id_ != 0) glDeleteTextures(1, &id_);
}
GlTexture::GlTexture(GlTexture&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
GlTexture& GlTexture::operator=(GlTexture&& other) noexcept {
  if (this != &other) {
    if (id_ != 0) glDeleteTextures(1, &id_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void GlTexture::Upload(int width, int height, Format format, std::span<const std::uint8_t> pixels, bool repeat,
                       bool mipmaps) {
  const std::size_t channels = format == Format::Rgba ? 4 : 1;
  // Too few pixels for the size would make GL read past the span, so such a call changes nothing.
  if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width) * height * channels) return;
  if (id_ == 0) glGenTextures(1, &id_);
  glBindTexture(GL_TEXTURE_2D, id_);
  // Rows are tightly packed. With GL's default alignment of 4, a coverage row 5 pixels wide would
  // be read as 8 bytes.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (format == Format::Rgba) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
  }
  const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  // Needs level 0 in place, so it follows the upload.
  if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
}

void GlTexture::Bind(int unit) const {
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
  glBindTexture(GL_TEXTURE_2D, id_);
}

}  // namespace platform
