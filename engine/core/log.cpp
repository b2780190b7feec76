/*
 * Keeps each line in memory, echoes it to stderr if echo is on, then passes it to the listener.
 */
#include "engine/core/log.h"

#include <cstdio>

namespace engine {

void Log::Write(Level level, std::string_view text) {
  lines_.push_back(Line{level, std::string(text)});
  if (echo_) {
    const char* tag = level == Level::Error ? "error: " : level == Level::Warning ? "warning: " : "";
    // A string_view need not end in a null character, so its length is passed along.
    std::fprintf(stderr, "%s%s%.*s\n", prefix_.c_str(), tag, static_cast<int>(text.size()), text.data());
  }
  if (listener_) {
    const Line line = lines_.back();  // the listener may write lines of its own
    listener_(line);
  }
}

bool Log::Contains(std::string_view text) const {
  for (const Line& line : lines_)
    if (line.text.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace engine
