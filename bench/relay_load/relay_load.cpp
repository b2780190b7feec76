// skarnhold-relay-load: starts skarnhold-relay on loopback, connects many clients (each its own
// ENet host, spread over a few threads) into many rooms, lets each stream 20 state samples a
// second, and prints "name value unit" lines: relayed samples per second, the latency a sample
// gains between its sender and a receiver (p50, p99), and the relay's memory per connection.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/client/client_core.h"
#include "net/transport/enet_transport.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point origin) { return std::chrono::duration<double>(Clock::now() - origin).count(); }

long RssKiB(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

struct Options {
  std::string relay;
  int clients = 1000, rooms = 100, threads = 8;
  double seconds = 10, rate = 20;
};

struct Shared {
  Clock::time_point origin = Clock::now();
  std::atomic<int> inRoom{0};
  std::atomic<bool> streaming{false}, stop{false};
};

struct Result {
  std::vector<float> latencies;  // milliseconds
  std::uint64_t received = 0;
  int failed = 0;
};

void RunClients(const Options& o, std::uint16_t port, int first, int count, Shared& shared, Result& result) {
  struct Client {
    std::unique_ptr<net::ClientCore> core;
    std::int32_t object = 0;
    double nextSend = 0;
  };
  std::vector<Client> clients(static_cast<std::size_t>(count));
  bool measuring = false;
  for (int i = 0; i < count; ++i) {
    Client& c = clients[static_cast<std::size_t>(i)];
    c.core = std::make_unique<net::ClientCore>([] { return std::make_unique<net::EnetTransport>(net::EnetOptions{}); },
                                               [&, ci = &c](const net::ClientEvent& e) {
                                                 if (auto* s = std::get_if<net::ev::StateReceived>(&e)) {
                                                   if (!measuring || s->values.empty()) return;
                                                   const double* sent = s->values[0].As<double>();
                                                   if (sent == nullptr) return;
                                                   ++result.received;
                                                   result.latencies.push_back(static_cast<float>((Seconds(shared.origin) - *sent) * 1000));
                                                 } else if (std::holds_alternative<net::ev::JoinedRoom>(e)) {
                                                   ci->object = ci->core->Instantiate("Soldier", {}, {}, 0, {});
                                                   shared.inRoom.fetch_add(1);
                                                 } else if (std::holds_alternative<net::ev::ConnectionFailed>(e) ||
                                                            std::holds_alternative<net::ev::Disconnected>(e)) {
                                                   ++result.failed;
                                                 }
                                               });
    net::ClientSettings s;
    s.port = port;
    s.gameVersion = "load";
    s.playerName = "bot" + std::to_string(first + i);
    s.timeout = 30;
    c.core->Connect(s);
  }
  std::vector<bool> asked(static_cast<std::size_t>(count), false);
  while (!shared.stop.load()) {
    const double now = Seconds(shared.origin);
    measuring = shared.streaming.load();
    for (int i = 0; i < count; ++i) {
      Client& c = clients[static_cast<std::size_t>(i)];
      c.core->Update(now);
      if (c.core->IsConnected() && !asked[static_cast<std::size_t>(i)]) {
        asked[static_cast<std::size_t>(i)] = true;
        c.core->JoinOrCreate("room-" + std::to_string((first + i) % o.rooms), net::RoomOptions{});
      }
      if (measuring && c.object != 0 && now >= c.nextSend) {
        c.nextSend = std::max(c.nextSend + 1.0 / o.rate, now);
        c.core->SendState(c.object, {net::Value(Seconds(shared.origin)), net::Value(net::Vec3{1, 2, 3}), net::Value(3)});
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  for (Client& c : clients) c.core->Disconnect();
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
#ifdef RELAY_PATH
  o.relay = RELAY_PATH;
#endif
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--relay") o.relay = argv[i + 1];
    else if (a == "--clients") o.clients = std::atoi(argv[i + 1]);
    else if (a == "--rooms") o.rooms = std::atoi(argv[i + 1]);
    else if (a == "--threads") o.threads = std::max(1, std::atoi(argv[i + 1]));
    else if (a == "--seconds") o.seconds = std::atof(argv[i + 1]);
  }
  // The relay, as its own process on one thread.
  int fds[2];
  if (pipe(fds) != 0) return 1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  std::string listen = "127.0.0.1:0", stats = "0", relay = o.relay;
  std::vector<char*> args = {relay.data(), const_cast<char*>("--listen"), listen.data(),
                             const_cast<char*>("--stats-interval"), stats.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, relay.c_str(), &actions, nullptr, args.data(), environ) != 0) {
    std::fprintf(stderr, "relay_load: cannot start %s\n", relay.c_str());
    return 1;
  }
  close(fds[1]);
  FILE* out = fdopen(fds[0], "r");
  char line[256];
  std::uint16_t port = 0;
  while (port == 0 && std::fgets(line, sizeof line, out))
    if (const char* p = std::strstr(line, "listening on ")) port = static_cast<std::uint16_t>(std::atoi(std::strrchr(p, ':') + 1));
  std::thread drain([out] {
    char buf[512];
    while (std::fgets(buf, sizeof buf, out)) {
    }
  });
  const long rssBefore = RssKiB(pid);

  Shared shared;
  std::vector<Result> results(static_cast<std::size_t>(o.threads));
  std::vector<std::thread> threads;
  const int per = (o.clients + o.threads - 1) / o.threads;
  for (int t = 0; t < o.threads; ++t) {
    const int first = t * per, count = std::min(per, o.clients - first);
    if (count <= 0) break;
    threads.emplace_back(RunClients, std::cref(o), port, first, count, std::ref(shared), std::ref(results[static_cast<std::size_t>(t)]));
  }
  const auto joinDeadline = Clock::now() + std::chrono::seconds(60);
  while (shared.inRoom.load() < o.clients && Clock::now() < joinDeadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const int joined = shared.inRoom.load();
  const long rssJoined = RssKiB(pid);
  std::this_thread::sleep_for(std::chrono::seconds(1));  // creations settle
  shared.streaming = true;
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(o.seconds));
  shared.streaming = false;
  const double span = std::chrono::duration<double>(Clock::now() - start).count();
  shared.stop = true;
  for (auto& t : threads) t.join();
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  drain.join();

  std::vector<float> all;
  std::uint64_t received = 0;
  int failed = 0;
  for (Result& r : results) {
    all.insert(all.end(), r.latencies.begin(), r.latencies.end());
    received += r.received;
    failed += r.failed;
  }
  std::sort(all.begin(), all.end());
  auto pct = [&](double q) { return all.empty() ? -1.0 : all[static_cast<std::size_t>(q * static_cast<double>(all.size() - 1))]; };
  std::printf("relay_load.clients_in_rooms %d count\n", joined);
  std::printf("relay_load.rooms %d count\n", o.rooms);
  std::printf("relay_load.failed_connections %d count\n", failed);
  std::printf("relay_load.relayed_samples_per_second %.0f msg/s\n", static_cast<double>(received) / span);
  std::printf("relay_load.added_latency_p50 %.3f ms\n", pct(0.50));
  std::printf("relay_load.added_latency_p99 %.3f ms\n", pct(0.99));
  std::printf("relay_load.relay_memory_per_connection %.1f KiB\n",
              joined > 0 ? static_cast<double>(rssJoined - rssBefore) / joined : -1.0);
  return joined == o.clients && failed == 0 ? 0 : 1;
}
