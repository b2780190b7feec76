#include "load_thread.h"

#include <sys/epoll.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

namespace load {

namespace {
double ThreadCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return s(u.ru_utime) + s(u.ru_stime);
}
// Every client is serviced at least this often (handshakes, pings, acks) while joining, and
// while streaming, when each is serviced as its samples arrive anyway.
constexpr double kSweepInterval = 0.05;
constexpr double kStreamingSweepInterval = 0.25;
// The clients come from this many loopback addresses, as players come from many: the relay
// bounds the handshakes one address may have open at once.
constexpr int kSourceHosts = 64;
}  // namespace

void RunLoadThread(const LoadPlan& plan, int first, int count, Control& control, ThreadReport& report) {
  Tally& tally = report.tally;
  const Clock& clock = control.clock;
  const double interval = 1.0 / plan.rate;
  // Room for every sample expected while measuring (plus slack), so recording never allocates.
  const double perRoom = std::ceil(static_cast<double>(plan.clients) / plan.rooms);
  tally.latencyMs.reserve(static_cast<std::size_t>(count * perRoom * plan.rate * (plan.seconds + 1) * 1.25));

  std::vector<LoadClient> clients;
  clients.reserve(static_cast<std::size_t>(count));
  const int epoll = epoll_create1(0);
  // Clients join at this thread's share of the join rate, as players arrive over time.
  const double joinInterval = static_cast<double>(plan.clients) / (std::max(1.0, plan.joinRate) * count);
  const double joinStart = clock();
  bool noMoreClients = false;
  auto addClients = [&] {
    while (!noMoreClients && static_cast<int>(clients.size()) < count &&
           clock() >= joinStart + static_cast<double>(clients.size()) * joinInterval) {
      const int i = static_cast<int>(clients.size());
      const int n = first + i;
      try {
        clients.emplace_back("bot" + std::to_string(n), "room-" + std::to_string(n % plan.rooms), plan.port,
                             "127.0.0." + std::to_string(1 + n % kSourceHosts));
      } catch (const std::exception& e) {
        // No socket for this client (too many open files, say): it and the rest of this share
        // fail with the reason, and the run reports them instead of aborting.
        const int missing = count - i;
        if (tally.failed == 0) tally.firstFailure = "bot" + std::to_string(n) + ": " + e.what();
        tally.failed += missing;
        control.failed.fetch_add(missing);
        noMoreClients = true;
        return;
      }
      epoll_event e{};
      e.events = EPOLLIN;
      e.data.u32 = static_cast<std::uint32_t>(i);
      epoll_ctl(epoll, EPOLL_CTL_ADD, clients.back().Socket(), &e);
    }
  };

  std::vector<double> nextSend(static_cast<std::size_t>(count), -1);
  std::vector<epoll_event> ready(256);
  bool scheduled = false, measuring = false;
  double cpuAtStart = 0, lastSweep = -1, lastTick = 0;
  auto service = [&](LoadClient& c) {
    const LoadClient::Phase before = c.GetPhase();
    if (c.Service(clock, measuring, tally)) control.inRoom.fetch_add(1);
    if (before != LoadClient::Phase::Failed && c.GetPhase() == LoadClient::Phase::Failed) control.failed.fetch_add(1);
  };
  for (;;) {
    const Stage stage = control.stage.load(std::memory_order_relaxed);
    if (stage == Stage::Stopping) break;
    const bool nowMeasuring = stage == Stage::Measuring;
    if (stage == Stage::Joining) addClients();
    if (nowMeasuring != measuring) {
      if (nowMeasuring) cpuAtStart = ThreadCpuSeconds();
      else report.busySeconds += ThreadCpuSeconds() - cpuAtStart;
      measuring = nowMeasuring;
    }
    double now = clock();
    if (stage != Stage::Joining && !scheduled) {
      // Spread the clients' send times evenly over one interval, as real players would be.
      for (std::size_t i = 0; i < clients.size(); ++i)
        nextSend[i] =
            now + interval * std::fmod((static_cast<double>(first) + static_cast<double>(i)) * 0.6180339887, 1.0);
      scheduled = true;
    }
    double nextDue = now + kSweepInterval;
    if (scheduled && stage != Stage::Joining) {
      for (std::size_t i = 0; i < clients.size(); ++i) {
        if (nextSend[i] <= now) {
          if (clients[i].SendSample(clock()) && measuring) ++tally.sent;
          nextSend[i] += interval;
          if (nextSend[i] < now) nextSend[i] = now + interval;  // fell behind: skip, do not burst
        }
        nextDue = std::min(nextDue, nextSend[i]);
      }
    }
    now = clock();
    if (now - lastSweep >= (stage == Stage::Joining ? kSweepInterval : kStreamingSweepInterval)) {
      lastSweep = now;
      for (LoadClient& c : clients) service(c);
    }
    // Sleep on the clock, not on the sockets, then take what is ready: a game client polls its
    // connection once a frame, and a sleeper on the socket would make every datagram the relay
    // sends on loopback pay for waking this thread, which no remote client costs it.
    const double wait = std::clamp(std::min(nextDue, lastTick + plan.tick) - clock(), 0.0, kSweepInterval);
    if (wait > 0) {
      const timespec ts{0, static_cast<long>(wait * 1e9)};
      nanosleep(&ts, nullptr);
    }
    lastTick = clock();
    int n = 0;
    do {
      n = epoll_wait(epoll, ready.data(), static_cast<int>(ready.size()), 0);
      for (int k = 0; k < n; ++k) service(clients[ready[static_cast<std::size_t>(k)].data.u32]);
    } while (n == static_cast<int>(ready.size()));
  }
  if (measuring) report.busySeconds += ThreadCpuSeconds() - cpuAtStart;
  for (LoadClient& c : clients) c.Disconnect();
  close(epoll);
}

}  // namespace load
