// skarnhold-relay: the multiplayer service as a process, on one worker thread or several.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "net/client/client_core.h"
#include "net/relay/metrics_page.h"
#include "net/relay/redis_directory.h"
#include "net/relay/relay.h"
#include "net/relay/relay_workers.h"
#include "net/relay/websocket_listener.h"

namespace {

void PrintHelp() {
  std::printf(
      "usage: skarnhold-relay [options]\n"
      "  --listen HOST:PORT     address to listen on (default 127.0.0.1:%u; port 0 picks a free one)\n"
      "  --websocket HOST:PORT  also listen for browsers on WebSocket there (port 0 picks a free one)\n"
      "  --max-connections N    peer slots of each worker (default and most 4095)\n"
      "  --workers N            worker threads, each with its own socket on the port (default 1)\n"
      "  --directory HOST:PORT  share one room directory with other relays in the Redis server there\n"
      "  --advertise HOST:PORT  the address other relays send clients to for this one's rooms (default: the\n"
      "                         --listen address, with the port it got)\n"
      "  --metrics HOST:PORT    serve the statistics as a metrics page over HTTP there (default: off)\n"
      "  --send-tick S          seconds a client's state samples are gathered into one datagram, 0 for\n"
      "                         none (default 0.015)\n"
      "  --step-interval S      seconds a worker's step follows the last at the soonest under load, 0 for\n"
      "                         at once (default 0.001)\n"
      "  --stats-interval S     seconds between statistics lines, 0 for none (default 10)\n"
      "  --help                 this text\n"
      "Prints \"listening on HOST:PORT\" (and \"websocket listening on HOST:PORT\") once ready; stops cleanly on "
      "SIGINT and SIGTERM. SIGUSR1 prints a\n"
      "statistics line at once (with the relay's own latency per relayed sample) and starts a new interval.\n",
      static_cast<unsigned>(net::kDefaultRelayPort));
}

// Formats the local wall-clock time to the second, for example "2031-02-03 04:05:06". That is 19
// characters and a terminator, so the 32-byte buffer has room to spare. The text is for people
// reading the log; durations in main come from the steady clock, which a change of the system time
// does not move.
std::string Stamp() {
  const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  char buf[32];
  std::tm local{};
  localtime_r(&now, &local);  // called from every worker's thread
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  std::string host = "127.0.0.1";
  std::uint16_t port = net::kDefaultRelayPort;
  net::RelayOptions options;
  std::size_t workers = 1;
  double stepInterval = 0.001;
  std::string metricsHost, directoryHost, advertised;
  std::uint16_t directoryPort = 0;
  std::uint16_t metricsPort = 0;
  std::string wsHost;
  std::uint16_t wsPort = 0;
  bool websocket = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Hands out the argument after the current option and moves i onto it, so the loop's own ++i
    // then lands on the next option. With "--workers 4" at i = 1, the call moves i to 2 and the
    // loop goes on at 3. Each call consumes an argument, so a branch must call it exactly once. An
    // option in last place ends the process with code 2.
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "skarnhold-relay: %s needs a value\n", arg.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
      return 0;
    } else if (arg == "--listen") {
      if (!net::ParseAddress(value(), host, port)) {
        std::fprintf(stderr, "skarnhold-relay: --listen wants HOST:PORT\n");
        return 2;
      }
    } else if (arg == "--websocket") {
      if (!net::ParseAddress(value(), wsHost, wsPort)) {
        std::fprintf(stderr, "skarnhold-relay: --websocket wants HOST:PORT\n");
        return 2;
      }
      websocket = true;
    } else if (arg == "--max-connections") {
      // Text without a leading number reads as 0, and that or a negative number is raised to 1
      // before the cast, which would turn -1 into a huge unsigned count.
      options.maxConnections = static_cast<std::size_t>(std::max(1L, std::strtol(value(), nullptr, 10)));
    } else if (arg == "--workers") {
      const long n = std::strtol(value(), nullptr, 10);
      // The range is checked on the signed value before the cast below; text without a number
      // reads as 0 and is refused here too.
      if (n < 1 || n > 256) {
        std::fprintf(stderr, "skarnhold-relay: --workers wants 1 to 256\n");
        return 2;
      }
      workers = static_cast<std::size_t>(n);
    } else if (arg == "--directory") {
      if (!net::ParseAddress(value(), directoryHost, directoryPort)) {
        std::fprintf(stderr, "skarnhold-relay: --directory wants HOST:PORT\n");
        return 2;
      }
    } else if (arg == "--advertise") {
      advertised = value();
      std::string h;
      std::uint16_t p = 0;
      // The parsed parts are used for this check alone; the text itself is what goes on to the
      // workers as relayId. Port 0 is fine for listening but refused here, because other relays
      // must be able to send clients to this address.
      if (!net::ParseAddress(advertised, h, p) || p == 0) {
        std::fprintf(stderr, "skarnhold-relay: --advertise wants HOST:PORT\n");
        return 2;
      }
    } else if (arg == "--metrics") {
      if (!net::ParseAddress(value(), metricsHost, metricsPort)) {
        std::fprintf(stderr, "skarnhold-relay: --metrics wants HOST:PORT\n");
        return 2;
      }
    } else if (arg == "--send-tick") {
      const double tick = std::strtod(value(), nullptr);
      // The test is written as a negated range so that NaN is refused as well: strtod accepts
      // "nan", and a comparison with NaN is false. Testing tick < 0 || tick > 1 would let it
      // through.
      if (!(tick >= 0 && tick <= 1)) {
        std::fprintf(stderr, "skarnhold-relay: --send-tick wants 0 to 1 seconds\n");
        return 2;
      }
      options.sendTick = tick;
    } else if (arg == "--step-interval") {
      const double interval = std::strtod(value(), nullptr);
      if (!(interval >= 0 && interval <= 0.1)) {
        std::fprintf(stderr, "skarnhold-relay: --step-interval wants 0 to 0.1 seconds\n");
        return 2;
      }
      stepInterval = interval;
    } else if (arg == "--stats-interval") {
      // A negative number becomes 0, which means no periodic lines. So does "nan", since std::max
      // keeps its first argument when the comparison is false.
      options.statsInterval = std::max(0.0, std::strtod(value(), nullptr));
    } else {
      std::fprintf(stderr, "skarnhold-relay: unknown option %s (see --help)\n", arg.c_str());
      return 2;
    }
  }

  // The stop signals are taken synchronously in the loop, so no handler and no shared flag.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGUSR1);
  // Blocking has to come before the relay is built and started, because new threads inherit the
  // mask of the thread that creates them. A thread with these signals unblocked could receive one
  // and end the process by its default action, SIGUSR1 included.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  const auto start = std::chrono::steady_clock::now();
  // Seconds since the start of the run, never going backwards. The same function goes into the
  // relay options and to the workers, so both count from one origin. It holds its own copy of
  // start and can be passed around freely.
  auto seconds = [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  options.wallClock = seconds;

  // Browsers come in on WebSocket, to the same relay with the same limits and rights.
  std::unique_ptr<net::WebSocketListener> webSocket;
  // Declared after webSocket and so destroyed before it, on the early returns as well; the workers
  // are given a raw pointer to the listener and do not own it.
  std::unique_ptr<net::RelayWorkers> relay;
  std::function<std::unique_ptr<net::RoomDirectory>(const std::string&)> openDirectory;
  // Without --directory the function stays empty. It captures the host and port by reference,
  // which works because they are locals of main declared before the relay and so outlive it.
  if (!directoryHost.empty())
    openDirectory = [&](const std::string& relayId) -> std::unique_ptr<net::RoomDirectory> {
      return std::make_unique<net::RedisRoomDirectory>(net::RedisDirectoryOptions{.host = directoryHost,
                                                                                  .port = directoryPort,
                                                                                  .relayId = relayId,
                                                                                  .heartbeat = 1.0,
                                                                                  .expiry = 3.0,
                                                                                  .listCache = 0.2});
    };
  // A constructor that throws, for instance over an address it cannot use, ends the process with
  // code 1; bad options end it with 2.
  try {
    if (websocket) {
      // The listener gets the peer limit of a single worker, not that limit times the number of
      // workers.
      webSocket = std::make_unique<net::WebSocketListener>(
          net::WebSocketListenerOptions{.bindHost = wsHost, .port = wsPort, .maxPeers = options.maxConnections});
    }
    relay = std::make_unique<net::RelayWorkers>(
        net::RelayWorkersOptions{.host = host,
                                 .port = port,
                                 .workers = workers,
                                 .maxConnectionsPerWorker = options.maxConnections,
                                 .stepInterval = stepInterval,
                                 .relay = options,
                                 .directory = nullptr,
                                 .openDirectory = openDirectory,
                                 .relayId = advertised,
                                 .webSocket = webSocket.get()},
        seconds, [](std::string_view line) {
          // A string_view need not end in a zero byte, so its length is passed as the precision.
          // The flush after each line matters when stdout is a pipe or file, where lines would
          // otherwise sit in the buffer.
          std::printf("%s %.*s\n", Stamp().c_str(), static_cast<int>(line.size()), line.data());
          std::fflush(stdout);
        });
  } catch (const std::exception& e) {
    std::fprintf(stderr, "skarnhold-relay: %s\n", e.what());
    return 1;
  }
  std::unique_ptr<net::MetricsPage> metrics;
  if (!metricsHost.empty()) {
    try {
      // The callback reads the relay through a reference, so the page must be gone before the
      // relay is. Being declared later gives that order on a return, and the shutdown below resets
      // the page before it stops the relay.
      metrics = std::make_unique<net::MetricsPage>(metricsHost, metricsPort, [&relay] { return relay->Stats(); });
    } catch (const std::exception& e) {
      std::fprintf(stderr, "skarnhold-relay: %s\n", e.what());
      return 1;
    }
    std::printf("metrics page on %s:%u\n", metricsHost.c_str(), static_cast<unsigned>(metrics->Port()));
  }
  // The port is read back from the relay because --listen with port 0 leaves the choice to the
  // system. The host is printed as it was given.
  std::printf("listening on %s:%u\n", host.c_str(), static_cast<unsigned>(relay->Port()));
  if (webSocket)
    std::printf("websocket listening on %s:%u\n", wsHost.c_str(), static_cast<unsigned>(webSocket->LocalPort()));
  // Flushed before the workers start, so that a program waiting on a pipe for the "listening" line
  // gets it without delay.
  std::fflush(stdout);
  relay->Start();

  const timespec tick{0, 50'000'000};
  for (;;) {
    // Waits up to 50 ms (50,000,000 ns) for one of the blocked signals. A timeout returns -1,
    // which matches neither test below, and the loop waits again. SIGUSR1 reports and carries on;
    // SIGINT and SIGTERM leave the loop.
    const int sig = sigtimedwait(&stopSignals, nullptr, &tick);
    if (sig == SIGUSR1) relay->ReportStats();
    if (sig == SIGINT || sig == SIGTERM) {
      std::printf("%s stopping on %s\n", Stamp().c_str(), sig == SIGINT ? "SIGINT" : "SIGTERM");
      std::fflush(stdout);
      break;
    }
  }
  // Every client is told the relay is closing, then the goodbyes get a moment to be answered.
  metrics.reset();
  relay->Stop();
  std::printf("%s stopped\n", Stamp().c_str());
  return 0;
}
