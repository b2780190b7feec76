/*
 * Turns a vertex and a fragment source into one linked GL program behind a move-only owner. Build
 * compiles the two stages in turn, links them, and hands out a non-zero id only when both steps
 * succeeded. Id 0 means no program, after a failure as after a move. The GL context must be
 * current, for the destructor too.
 */
#include "platform/gles/gl_program.h"

#include <utility>
#include <vector>

namespace platform {
namespace {

// Returns 0 on failure, with the shader already deleted; `error` may be null.
GLuint Compile(GLenum kind, const char* source, std::string* error) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // At least one zero byte is kept, so an empty log still reads as a C string.
  std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
  glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
  if (error != nullptr)
    *error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
  glDeleteShader(shader);
  return 0;
}

}  // namespace

GlProgram::~GlProgram() {
  if (id_ != 0) glDeleteProgram(id_);
}
GlProgram::GlProgram(GlProgram&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
GlProgram& GlProgram::operator=(GlProgram&& other) noexcept {
  if (this != &other) {
    if (id_ != 0) glDeleteProgram(id_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

GlProgram GlProgram::Build(const char* vertexSource, const char* fragmentSource, std::string* error) {
  GlProgram program;
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
  if (vs == 0) return program;
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
  if (fs == 0) {
    glDeleteShader(vs);
    return program;
  }
  const GLuint id = glCreateProgram();
  glAttachShader(id, vs);
  glAttachShader(id, fs);
  glLinkProgram(id);
  // An attached shader is only flagged here; GL frees it with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(id, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    char log[1024] = {};
    glGetProgramInfoLog(id, sizeof log, nullptr, log);
    if (error != nullptr) *error = std::string("link: ") + log;
    glDeleteProgram(id);
    return program;
  }
  program.id_ = id;
  return program;
}

}  // namespace platform
