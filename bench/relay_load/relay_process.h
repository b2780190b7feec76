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
  // Starts `path` with `extra` options and waits for its "listening on" line; Port() is 0 when
  // that failed.
  explicit RelayProcess(const std::string& path, const std::vector<std::string>& extra = {});
  ~RelayProcess();
  RelayProcess(const RelayProcess&) = delete;
  RelayProcess& operator=(const RelayProcess&) = delete;

  std::uint16_t Port() const { return port_; }
  pid_t Pid() const { return pid_; }
  // Asks for statistics now and returns the `lines` lines it prints (one a worker), or fewer
  // after `timeoutSeconds`.
  std::vector<std::string> RequestStats(double timeoutSeconds, std::size_t lines = 1);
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
// Of every worker's line: the sum, or the largest value (-1 when absent from all).
double StatsSum(const std::vector<std::string>& lines, const std::string& key);
double StatsMax(const std::vector<std::string>& lines, const std::string& key);

}  // namespace load
