/*
 * Creates the GL buffer on demand and remembers its allocated size between uploads.
 */
#include "platform/gles/gl_stream_buffer.h"

namespace platform {

GlStreamBuffer::~GlStreamBuffer() {
  if (id_ != 0) glDeleteBuffers(1, &id_);
}

void GlStreamBuffer::Bind() {
  if (id_ == 0) glGenBuffers(1, &id_);
  glBindBuffer(GL_ARRAY_BUFFER, id_);
}

void GlStreamBuffer::Upload(const void* data, std::size_t bytes) {
  Bind();
  if (bytes == 0) return;
  // A first upload of 300 bytes allocates 600; a later 500 fits, while 601 would reallocate.
  if (bytes > capacity_) {
    capacity_ = bytes * 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace platform
