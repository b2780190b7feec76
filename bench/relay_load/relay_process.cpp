/*
 * Spawns the relay with its standard output on a pipe and turns the statistics it prints into
 * numbers. The constructor reads the pipe until it knows the port, then hands the descriptor to a
 * reader thread, which appends statistics lines to a list under the mutex. RequestStats signals
 * the process and waits for that list to grow. Memory and CPU figures come from /proc under the
 * process id, so they have to be taken before Stop clears it.
 */
#include "relay_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

extern char** environ;

namespace load {

RelayProcess::RelayProcess(const std::string& path, const std::vector<std::string>& extra) {
  int fds[2];
  if (pipe(fds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::string relay = path, listen = "127.0.0.1:0", interval = "0";
  std::vector<std::string> more = extra;
  std::vector<char*> args = {relay.data(), const_cast<char*>("--listen"), listen.data(),
                             const_cast<char*>("--stats-interval"), interval.data()};
  for (std::string& a : more) args.push_back(a.data());
  args.push_back(nullptr);
  if (posix_spawn(&pid_, relay.c_str(), &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end, or the pipe would never reach end of file and the join in
  // Stop would hang.
  close(fds[1]);
  if (pid_ <= 0) {
    close(fds[0]);
    return;
  }
  // The first line names the port; everything after is read by the reader thread.
  std::string line;
  char c;
  // Unbuffered, one byte at a time, so nothing after this line is swallowed before the reader
  // thread wraps the descriptor in its own stream.
  while (read(fds[0], &c, 1) == 1) {
    if (c != '\n') {
      line += c;
      continue;
    }
    if (const char* p = std::strstr(line.c_str(), "listening on ")) {
      port_ = static_cast<std::uint16_t>(std::atoi(std::strrchr(p, ':') + 1));
      break;
    }
    line.clear();
  }
  reader_ = std::thread([this, fd = fds[0]] { ReadLines(fd); });
}

RelayProcess::~RelayProcess() { Stop(); }

void RelayProcess::ReadLines(int fd) {
  FILE* in = fdopen(fd, "r");
  char buf[1024];
  while (in != nullptr && std::fgets(buf, sizeof buf, in)) {
    if (std::strstr(buf, "stats:") == nullptr) continue;
    std::lock_guard lock(mutex_);
    statsLines_.emplace_back(buf);
    changed_.notify_all();
  }
  if (in != nullptr) std::fclose(in);
  std::lock_guard lock(mutex_);
  // Wakes a waiting RequestStats at once instead of leaving it to sit out its timeout.
  ended_ = true;
  changed_.notify_all();
}

std::vector<std::string> RelayProcess::RequestStats(double timeoutSeconds, std::size_t lines) {
  std::unique_lock lock(mutex_);
  // Counted under the lock before signalling, so the answer cannot slip in uncounted. With 2 lines
  // held and 1 asked for, the wait ends at 3 and only the third is returned.
  const std::size_t before = statsLines_.size();
  if (pid_ <= 0 || kill(pid_, SIGUSR1) != 0) return {};
  changed_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                    [&] { return statsLines_.size() >= before + lines || ended_; });
  return std::vector<std::string>(statsLines_.begin() + static_cast<std::ptrdiff_t>(before), statsLines_.end());
}

double StatsSum(const std::vector<std::string>& lines, const std::string& key) {
  double sum = 0;
  // Keeps a true sum of 0 apart from a key that no line holds.
  bool any = false;
  for (const std::string& line : lines)
    if (const double v = StatsField(line, key); v >= 0) {
      sum += v;
      any = true;
    }
  return any ? sum : -1;
}

double StatsMax(const std::vector<std::string>& lines, const std::string& key) {
  double most = -1;
  for (const std::string& line : lines) most = std::max(most, StatsField(line, key));
  return most;
}

long RelayProcess::RssKiB() const {
  std::ifstream f("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

RelayProcess::Cpu RelayProcess::CpuSeconds() const {
  FILE* f = std::fopen(("/proc/" + std::to_string(pid_) + "/stat").c_str(), "r");
  if (f == nullptr) return {};
  char buf[1024];
  const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  const std::string stat(buf, n);
  // Fields after the command name (which may hold spaces): state is field 3, utime 14, stime 15.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return {};
  const char* p = stat.c_str() + close + 2;
  unsigned long long utime = 0, stime = 0;
  // Skips the eleven fields 3 to 13, so the two numbers read are fields 14 and 15.
  if (std::sscanf(p, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2) return {};
  const auto tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  return Cpu{.user = static_cast<double>(utime) / tick, .system = static_cast<double>(stime) / tick};
}

void RelayProcess::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    // Makes a second call, such as the destructor's after an explicit Stop, skip the signal and
    // the wait.
    pid_ = -1;
  }
  if (reader_.joinable()) reader_.join();
}

double StatsField(const std::string& line, const std::string& key) {
  // The leading space and the "=" demand a whole key: "p50" does not match inside "
  // relay_latency_p50=".
  const std::size_t at = line.find(" " + key + "=");
  if (at == std::string::npos) return -1;
  return std::strtod(line.c_str() + at + key.size() + 2, nullptr);
}

}  // namespace load
