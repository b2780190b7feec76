#pragma once
// The relay's statistics as a page of text in the exposition format that metrics collectors
// scrape, served over HTTP on a local port. Off unless the relay is asked for it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "net/relay/relay.h"

namespace net {

// The page: counters since the relay started, gauges as they are now.
std::string MetricsText(const RelayStats& stats);

class MetricsPage {
 public:
  // Listens on `host`:`port` (0: a free port) and answers every request with the page of what
  // `stats` gives; throws std::runtime_error when it cannot listen.
  MetricsPage(const std::string& host, std::uint16_t port, std::function<RelayStats()> stats);
  ~MetricsPage();
  MetricsPage(const MetricsPage&) = delete;
  MetricsPage& operator=(const MetricsPage&) = delete;
  std::uint16_t Port() const { return port_; }

 private:
  void Serve();
  void Answer(int client);
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::function<RelayStats()> stats_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace net
