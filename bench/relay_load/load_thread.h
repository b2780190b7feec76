#pragma once
// One thread of the load generator: a share of the clients, serviced as their sockets become
// readable (one epoll set), each sending on its own 20 Hz schedule while streaming.
#include <atomic>
#include <cstdint>

#include "load_client.h"
#include "load_clock.h"

namespace load {

enum class Stage : int { Joining = 0, Streaming = 1, Measuring = 2, Stopping = 3 };

struct LoadPlan {
  int clients = 0, rooms = 0;
  double rate = 20;  // samples per second per client
  double seconds = 8;  // of measuring
  double tick = 0.0005;  // how often a thread takes what arrived for its clients
  double joinRate = 2000;  // clients that start connecting each second, over all threads
  std::uint16_t port = 0;
};

struct Control {
  Clock clock;
  std::atomic<int> inRoom{0};
  std::atomic<int> failed{0};
  std::atomic<Stage> stage{Stage::Joining};
};

struct ThreadReport {
  Tally tally;
  double busySeconds = 0;  // CPU time this thread used while measuring
};

// Clients [first, first + count) of the plan.
void RunLoadThread(const LoadPlan& plan, int first, int count, Control& control, ThreadReport& report);

}  // namespace load
