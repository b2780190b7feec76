#pragma once
// A vertex buffer refilled every frame: it grows (to twice the need) when a frame's data does not
// fit, and is otherwise overwritten in place. Deleted with its owner.
#include <cstddef>

#include "platform/gles/gl.h"

namespace platform {

class GlStreamBuffer {
 public:
  GlStreamBuffer() = default;
  ~GlStreamBuffer();
  GlStreamBuffer(const GlStreamBuffer&) = delete;
  GlStreamBuffer& operator=(const GlStreamBuffer&) = delete;

  // Binds the buffer to GL_ARRAY_BUFFER, creating it on first use.
  void Bind();
  // Binds it and replaces its start with `bytes` bytes of `data`.
  void Upload(const void* data, std::size_t bytes);

 private:
  GLuint id_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace platform
