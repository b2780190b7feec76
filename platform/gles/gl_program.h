#pragma once
// A linked GLSL ES 3.00 program, deleted with its owner.
#include <string>

#include "platform/gles/gl.h"

namespace platform {

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(GlProgram&& other) noexcept;
  GlProgram& operator=(GlProgram&& other) noexcept;
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  // Compiles and links; on failure returns an empty program and the compiler's log in `error`.
  static GlProgram Build(const char* vertexSource, const char* fragmentSource, std::string* error);
  explicit operator bool() const { return id_ != 0; }
  GLuint Id() const { return id_; }
  GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }

 private:
  GLuint id_ = 0;
};

}  // namespace platform
