#pragma once
// The relay under load, as its own process: started on a free loopback port, its statistics
// lines collected as they come, asked for a line with SIGUSR1, stopped with SIGTERM.
#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace load {

class RelayProcess {
 public:
  // Starts `path` and waits for its "listening on" line; Port() is 0 when that failed.
  explicit RelayProcess(const std::string& path);
  ~RelayProcess();
  RelayProcess(const RelayProcess&) = delete;
  RelayProcess& operator=(const RelayProcess&) = delete;

  std::uint16_t Port() const { return port_; }
  pid_t Pid() const { return pid_; }
  // Asks for a statistics line now and returns it (empty after `timeoutSeconds`).
  std::string RequestStats(double timeoutSeconds);
  // Resident memory, KiB (-1 when unknown).
  long RssKiB() const;
  // CPU seconds the relay has used so far, in its own code and in the kernel on its behalf.
  struct Cpu {
    double user = -1, system = -1;
  };
  Cpu CpuSeconds() const;
  void Stop();

 private:
  void ReadLines(int fd);

  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> statsLines_;
  bool ended_ = false;
};

// The number after `key=` in a statistics line (-1 when absent).
double StatsField(const std::string& line, const std::string& key);

}  // namespace load
