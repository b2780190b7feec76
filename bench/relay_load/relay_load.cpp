// skarnhold-relay-load: starts skarnhold-relay on loopback, connects many clients (each its own
// UDP host, spread over a few threads) into many rooms, lets each stream 20 state samples a
// second, and prints "name value unit" lines: relayed samples per second against the ideal, the
// latency a sample gains between its sender and a receiver (p50, p99, max) measured on one
// monotonic clock, the relay's own share as the relay measures it, the CPU both sides used, and
// the relay's memory per connection. Defaults follow the machine's cores.
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "cpu_list.h"
#include "load_thread.h"
#include "net/protocol/messages.h"
#include "relay_process.h"

namespace {

struct Options {
  std::string relay;
  int clients = 0, rooms = 0, threads = 0;
  double seconds = 0, rate = 20;
  double joinRate = 2000;  // clients starting to connect each second
  int workers = 1;  // the relay's worker threads
  double sendTick = -1;  // the relay's send tick, seconds (negative: the relay's default)
  double stepInterval = -1;  // the relay's step interval, seconds (negative: the relay's default)
  bool relayStats = true;  // off for a relay that does not answer SIGUSR1 with a statistics line
  std::string relayCores, generatorCores;  // core lists for each side (empty: the process's)
};

// What a machine of `cores` cores can run in about half a minute with the generator idle enough
// not to be what is measured: the relay takes one core, the generator's threads the rest.
void Defaults(Options& o, int cores) {
  const bool big = cores >= 8, medium = cores >= 4;
  if (o.clients <= 0) o.clients = big ? 1000 : medium ? 500 : 200;
  if (o.rooms <= 0) o.rooms = std::max(1, o.clients / 10);
  if (o.threads <= 0) o.threads = std::clamp(cores - 2, 1, 8);
  if (o.seconds <= 0) o.seconds = big ? 8 : 5;
}

void Usage() {
  std::printf(
      "usage: skarnhold-relay-load [--relay PATH] [--clients N] [--rooms N] [--threads N] [--seconds S] [--rate HZ]\n"
      "                            [--relay-stats on|off] [--workers N] [--send-tick S]\n"
      "                            [--relay-cores LIST] [--generator-cores LIST] [--join-rate N]\n"
      "                            [--step-interval S]\n"
      "Defaults follow the cores: 1000 clients in 100 rooms on 8 threads for 8 s on 8 cores or more,\n"
      "500 in 50 on 4 to 7 cores, 200 in 20 on fewer. Exits 1 when not every client got into its room.\n"
      "--relay-cores and --generator-cores pin each side to its own cores (lists like 10-12,14).\n"
      "--join-rate: clients that start connecting each second (default 2000). --workers, --send-tick and\n"
      "--step-interval are passed to the relay.\n");
}

bool SampleEncodingIsTheProtocols() {
  const auto bytes = load::LoadClient::EncodeSample(2001, 7, 1.5);
  auto decoded = net::DecodeClientMessage(bytes);
  const auto* state = decoded.message ? std::get_if<net::msg::State>(&*decoded.message) : nullptr;
  return state != nullptr && state->viewId == 2001 && state->sequence == 7 && state->values.size() == 3 &&
         state->values[0] == net::Value(1.5);
}

void Figure(const char* name, double value, const char* unit) {
  std::printf("relay_load.%s %.6g %s\n", name, value, unit);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
#ifdef RELAY_PATH
  o.relay = RELAY_PATH;
#endif
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    }
    if (v == nullptr) {
      std::fprintf(stderr, "relay_load: %s needs a value\n", a.c_str());
      return 2;
    }
    ++i;
    if (a == "--relay") o.relay = v;
    else if (a == "--clients") o.clients = std::atoi(v);
    else if (a == "--rooms") o.rooms = std::atoi(v);
    else if (a == "--threads") o.threads = std::atoi(v);
    else if (a == "--seconds") o.seconds = std::atof(v);
    else if (a == "--rate") o.rate = std::max(0.1, std::atof(v));
    else if (a == "--relay-stats") o.relayStats = std::string(v) != "off";
    else if (a == "--workers") o.workers = std::max(1, std::atoi(v));
    else if (a == "--send-tick") o.sendTick = std::atof(v);
    else if (a == "--step-interval") o.stepInterval = std::atof(v);
    else if (a == "--join-rate") o.joinRate = std::max(1.0, std::atof(v));
    else if (a == "--relay-cores") o.relayCores = v;
    else if (a == "--generator-cores") o.generatorCores = v;
    else {
      std::fprintf(stderr, "relay_load: unknown option %s (see --help)\n", a.c_str());
      return 2;
    }
  }
  // The cores this process may run on (as nproc counts them), not all the machine has.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  const int cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0
                        ? CPU_COUNT(&allowed)
                        : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::optional<cpu_set_t> relaySet, generatorSet;
  for (auto [list, set, what] : {std::tuple{&o.relayCores, &relaySet, "--relay-cores"},
                                 std::tuple{&o.generatorCores, &generatorSet, "--generator-cores"}}) {
    if (list->empty()) continue;
    *set = load::ParseCpuList(*list);
    if (!*set) {
      std::fprintf(stderr, "relay_load: %s wants a core list like 10-12,14, not \"%s\"\n", what, list->c_str());
      return 2;
    }
  }
  const int generatorCores = generatorSet ? CPU_COUNT(&*generatorSet) : cores;
  Defaults(o, generatorCores);
  o.rooms = std::min(o.rooms, o.clients);
  o.threads = std::min(o.threads, o.clients);
  if (!SampleEncodingIsTheProtocols()) {
    std::fprintf(stderr, "relay_load: the generator's state sample no longer decodes as the protocol's\n");
    return 1;
  }

  std::vector<std::string> relayOptions = {"--workers", std::to_string(o.workers)};
  if (o.sendTick >= 0) relayOptions.insert(relayOptions.end(), {"--send-tick", std::to_string(o.sendTick)});
  if (o.stepInterval >= 0) relayOptions.insert(relayOptions.end(), {"--step-interval", std::to_string(o.stepInterval)});
  // The relay inherits the cores of the thread that starts it; the generator's threads those of
  // the main thread after.
  if (relaySet && sched_setaffinity(0, sizeof *relaySet, &*relaySet) != 0) {
    std::fprintf(stderr, "relay_load: cannot run on the cores %s\n", o.relayCores.c_str());
    return 2;
  }
  load::RelayProcess relay(o.relay, relayOptions);
  const cpu_set_t& generatorCpus = generatorSet ? *generatorSet : allowed;
  if ((relaySet || generatorSet) && sched_setaffinity(0, sizeof generatorCpus, &generatorCpus) != 0) {
    std::fprintf(stderr, "relay_load: cannot run on the cores %s\n", o.generatorCores.c_str());
    return 2;
  }
  if (relay.Port() == 0) {
    std::fprintf(stderr, "relay_load: cannot start %s\n", o.relay.c_str());
    return 1;
  }
  const long rssBefore = relay.RssKiB();
  const load::LoadPlan plan{.clients = o.clients,
                            .rooms = o.rooms,
                            .rate = o.rate,
                            .seconds = o.seconds,
                            .joinRate = o.joinRate,
                            .port = relay.Port()};
  load::Control control;
  std::vector<load::ThreadReport> reports(static_cast<std::size_t>(o.threads));
  std::vector<std::thread> threads;
  const int per = (o.clients + o.threads - 1) / o.threads;
  for (int t = 0; t < o.threads; ++t) {
    const int first = t * per, count = std::min(per, o.clients - first);
    if (count > 0)
      threads.emplace_back(load::RunLoadThread, std::cref(plan), first, count, std::ref(control),
                           std::ref(reports[static_cast<std::size_t>(t)]));
  }
  auto sleep = [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); };
  const double joinStart = control.clock();
  while (control.inRoom.load() + control.failed.load() < o.clients && control.clock() - joinStart < 60) sleep(0.01);
  const int joined = control.inRoom.load();
  const double joinSeconds = control.clock() - joinStart;
  const long rssJoined = relay.RssKiB();
  sleep(1.0);  // creations reach every room member
  control.stage = load::Stage::Streaming;
  sleep(1.0);  // warm up
  const auto lines = static_cast<std::size_t>(o.workers);
  if (o.relayStats) relay.RequestStats(5, lines);  // starts the relay's interval with the window
  const load::RelayProcess::Cpu cpu0 = relay.CpuSeconds();
  const long long dropped0 = load::UdpReceiveBufferErrors();
  const double t0 = control.clock();
  control.stage = load::Stage::Measuring;
  sleep(o.seconds);
  control.stage = load::Stage::Streaming;
  const double span = control.clock() - t0;
  const std::vector<std::string> stats = o.relayStats ? relay.RequestStats(5, lines) : std::vector<std::string>();
  const load::RelayProcess::Cpu cpu1 = relay.CpuSeconds();
  const long long dropped1 = load::UdpReceiveBufferErrors();
  control.stage = load::Stage::Stopping;
  for (auto& t : threads) t.join();
  relay.Stop();

  std::vector<float> all;
  std::uint64_t sent = 0, received = 0;
  int failed = 0;
  double busiest = 0, generatorBusy = 0;
  std::string firstFailure;
  for (load::ThreadReport& r : reports) {
    all.insert(all.end(), r.tally.latencyMs.begin(), r.tally.latencyMs.end());
    sent += r.tally.sent;
    received += r.tally.received;
    failed += r.tally.failed;
    if (firstFailure.empty()) firstFailure = r.tally.firstFailure;
    busiest = std::max(busiest, r.busySeconds / span);
    generatorBusy += r.busySeconds / span;
  }
  std::sort(all.begin(), all.end());
  auto pct = [&](double q) {
    return all.empty() ? -1.0 : all[static_cast<std::size_t>(q * static_cast<double>(all.size() - 1))];
  };
  // Every room member receives every other member's samples.
  double ideal = 0;
  for (int r = 0; r < o.rooms; ++r) {
    const int n = o.clients / o.rooms + (r < o.clients % o.rooms ? 1 : 0);
    ideal += static_cast<double>(n) * (n - 1) * o.rate;
  }
  Figure("cores", cores, "count");
  Figure("relay_cores", relaySet ? CPU_COUNT(&*relaySet) : cores, "count");
  Figure("generator_cores", generatorCores, "count");
  Figure("clients", o.clients, "count");
  Figure("rooms", o.rooms, "count");
  Figure("generator_threads", static_cast<double>(threads.size()), "count");
  Figure("relay_workers", o.workers, "count");
  Figure("send_tick", o.sendTick < 0 ? 0.015 : o.sendTick, "s");
  Figure("seconds_measured", span, "s");
  Figure("clients_in_rooms", joined, "count");
  Figure("join_seconds", joinSeconds, "s");
  Figure("failed_connections", failed, "count");
  Figure("samples_sent_per_second", static_cast<double>(sent) / span, "msg/s");
  Figure("relayed_samples_per_second", static_cast<double>(received) / span, "msg/s");
  Figure("ideal_relayed_samples_per_second", ideal, "msg/s");
  Figure("added_latency_p50", pct(0.50), "ms");
  Figure("added_latency_p99", pct(0.99), "ms");
  Figure("added_latency_max", all.empty() ? -1.0 : all.back(), "ms");
  // Of several workers, the slowest one's percentiles.
  Figure("relay_latency_p50", load::StatsMax(stats, "relay_latency_p50") / 1000.0, "ms");
  Figure("relay_latency_p99", load::StatsMax(stats, "relay_latency_p99") / 1000.0, "ms");
  Figure("relay_latency_max", load::StatsMax(stats, "relay_latency_max") / 1000.0, "ms");
  Figure("relay_samples_out_per_second", load::StatsSum(stats, "samples_out"), "msg/s");
  Figure("relay_cpu", 100.0 * (cpu1.user + cpu1.system - cpu0.user - cpu0.system) / span, "%");
  Figure("relay_cpu_in_kernel", 100.0 * (cpu1.system - cpu0.system) / span, "%");
  Figure("generator_busiest_thread_cpu", 100.0 * busiest, "%");
  Figure("generator_cpu", 100.0 * generatorBusy, "%");
  // Machine-wide: datagrams any UDP socket dropped for a full receive buffer while measuring.
  Figure("udp_receive_buffer_drops", dropped0 >= 0 && dropped1 >= 0 ? static_cast<double>(dropped1 - dropped0) : -1.0,
         "count");
  Figure("relay_memory_per_connection", joined > 0 ? static_cast<double>(rssJoined - rssBefore) / joined : -1.0, "KiB");
  if (!firstFailure.empty()) std::fprintf(stderr, "relay_load: first failure: %s\n", firstFailure.c_str());
  if (stats.size() < lines && o.relayStats) std::fprintf(stderr, "relay_load: the relay printed no statistics line\n");
  return joined == o.clients && failed == 0 ? 0 : 1;
}
