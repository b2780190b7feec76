#pragma once
// The engine instance's log: plain and error lines, kept for tests and written to stderr.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log {
 public:
  enum class Level { Info, Warning, Error };
  struct Line {
    Level level;
    std::string text;
  };

  explicit Log(std::string prefix = {}) : prefix_(std::move(prefix)) {}
  void Info(std::string_view text) { Write(Level::Info, text); }
  void Warning(std::string_view text) { Write(Level::Warning, text); }
  void Error(std::string_view text) { Write(Level::Error, text); }
  void Write(Level level, std::string_view text);

  const std::vector<Line>& Lines() const { return lines_; }
  [[nodiscard]] bool Contains(std::string_view text) const;
  void Clear() { lines_.clear(); }
  void SetEcho(bool echo) { echo_ = echo; }
  void SetPrefix(std::string prefix) { prefix_ = std::move(prefix); }
  // Called for every new line (the trace writer listens here).
  void SetListener(std::function<void(const Line&)> listener) { listener_ = std::move(listener); }

 private:
  std::string prefix_;
  std::vector<Line> lines_;
  bool echo_ = true;
  std::function<void(const Line&)> listener_;
};

}  // namespace engine
