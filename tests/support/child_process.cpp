/*
 * Starts a program with its standard output and error joined in one pipe, and lets a test wait for
 * a line or for the exit. Text goes from the pipe into buffer_ and, line by line, on into all_.
 * Waiting for the exit reads as well, so it uses up lines that a later search would have looked
 * for.
 */
#include "tests/support/child_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

namespace e2e {

Child::Child(std::vector<std::string> args) {
  int fds[2];
  if (pipe(fds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The child has its own copy of the write end; with this one still open, read would never report
  // the end of the output.
  close(fds[1]);
  out_ = fds[0];
}

Child::~Child() {
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
}

std::string Child::WaitForLine(const std::string& text, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    std::size_t nl;
    // Lines already buffered are searched before the deadline is looked at. Lines passed over are
    // consumed too, so the next call sees only what follows the match.
    while ((nl = buffer_.find('\n')) != std::string::npos) {
      std::string line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      all_ += line + "\n";
      if (line.find(text) != std::string::npos) return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0 || out_ < 0) return {};
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
    char chunk[4096];
    const ssize_t n = read(out_, chunk, sizeof chunk);
    if (n <= 0) return {};
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
}

int Child::Wait(double seconds) {
  if (pid_ <= 0) return -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    WaitForLine("\x01", 0.05);  // keeps the pipe drained, so the child never blocks on it
    if (seconds >= 0 && std::chrono::steady_clock::now() > end) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      exited_ = true;
      return -1;
    }
  }
  // Once reaped, the process id may be reused, so from here neither Signal nor the destructor may
  // send to it.
  exited_ = true;
  WaitForLine("\x01", 0.05);  // what is left, for the failure message
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Child::Signal(int sig) {
  if (pid_ > 0 && !exited_) kill(pid_, sig);
}

std::uint16_t ListeningPort(const std::string& line) {
  const std::size_t colon = line.rfind(':');
  if (colon == std::string::npos) return 0;
  try {
    const int port = std::stoi(line.substr(colon + 1));
    return port > 0 && port < 65536 ? static_cast<std::uint16_t>(port) : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace e2e
