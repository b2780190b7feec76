#pragma once
// Child processes for the end-to-end tests: started with posix_spawn, their standard output and
// error read line by line, killed when the test lets go of them.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

class Child {
 public:
  explicit Child(std::vector<std::string> args);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Started() const { return pid_ > 0; }
  // Reads output until a line containing `text` appears; that line, or empty after `seconds`
  // or when the output ends.
  std::string WaitForLine(const std::string& text, double seconds);
  // Waits at most `seconds` for the exit (for ever when negative); the exit code, or -1 (and a
  // kill) when the child does not exit in time or dies by a signal.
  int Wait(double seconds = -1);
  void Signal(int sig);
  // Everything read so far, for failure messages.
  const std::string& Output() const { return all_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  bool exited_ = false;
  std::string buffer_, all_;
};

// The port of a relay's "listening on HOST:PORT" line, or 0.
std::uint16_t ListeningPort(const std::string& line);

}  // namespace e2e
