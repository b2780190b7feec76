#pragma once
// Invariant checks. SKARNHOLD_ASSERT(cond, msg) stops the process with the file, line, condition
// and message when `cond` is false, in builds without NDEBUG (Debug and the sanitizer build);
// in release builds it compiles to nothing and `cond` is not evaluated. It checks what the code
// itself guarantees, never values from a peer, a file or a user: those are validated and refused.
// SKARNHOLD_FATAL(msg) stops the process in every build, for misuse that cannot go on.
// Header only, so every layer (the net layer too) can use it without linking the engine.
#include <cstdio>
#include <cstdlib>

namespace engine::detail {

[[noreturn]] inline void StopOnFailure(const char* file, int line, const char* condition, const char* message) {
  if (condition != nullptr) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s: %s\n", file, line, condition, message);
  } else {
    std::fprintf(stderr, "%s:%d: fatal: %s\n", file, line, message);
  }
  std::fflush(stderr);
  std::abort();
}

}  // namespace engine::detail

#define SKARNHOLD_FATAL(msg) ::engine::detail::StopOnFailure(__FILE__, __LINE__, nullptr, (msg))

#ifdef NDEBUG
#define SKARNHOLD_ASSERT(cond, msg) static_cast<void>(0)
#else
#define SKARNHOLD_ASSERT(cond, msg) \
  ((cond) ? static_cast<void>(0) : ::engine::detail::StopOnFailure(__FILE__, __LINE__, #cond, (msg)))
#endif
