// A flood of half-open handshakes from one address, over real UDP on loopback: connection
// requests that are never acknowledged. Newcomers still get in, and connected clients stay.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "net/client/client_core.h"
#include "net/relay/relay.h"
#include "net/relay/relay_workers.h"
#include "net/transport/enet_transport.h"

namespace net {
namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point origin) { return std::chrono::duration<double>(Clock::now() - origin).count(); }

// The transport's connection request as a client sends it first: header for no peer with its
// send time, then the connect command, every field in network order.
std::vector<std::uint8_t> ConnectRequest(std::uint32_t connectId) {
  std::vector<std::uint8_t> d;
  auto u16 = [&](std::uint16_t v) {
    d.push_back(static_cast<std::uint8_t>(v >> 8));
    d.push_back(static_cast<std::uint8_t>(v));
  };
  auto u32 = [&](std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v >> 16));
    u16(static_cast<std::uint16_t>(v));
  };
  u16(0x8FFF);  // no peer yet, send time follows
  u16(0);
  d.push_back(0x82);  // connect, to be acknowledged
  d.push_back(0xFF);
  u16(1);
  u16(0);  // outgoing peer id
  d.push_back(0xFF);
  d.push_back(0xFF);
  for (std::uint32_t v : {1392u, 32768u, 2u, 0u, 0u, 5000u, 2u, 2u}) u32(v);
  u32(connectId);  // kept as it comes: no byte order to care for
  u32(0);
  return d;
}

// 2,000 connection requests a second to `port` from `sockets` sockets of the loopback host
// `from` and the `hosts` - 1 after it (one port each, taken in turn), each with a new
// identifier, none acknowledged, until `flooding` ends.
void Flood(std::uint16_t port, int sockets, const std::atomic<bool>& flooding, std::atomic<int>& sent,
           std::uint32_t from = INADDR_LOOPBACK, int hosts = 1) {
  std::vector<int> fds;
  for (int i = 0; i < sockets; ++i) {
    fds.push_back(socket(AF_INET, SOCK_DGRAM, 0));
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(from + static_cast<std::uint32_t>(i % hosts));
    if (bind(fds.back(), reinterpret_cast<const sockaddr*>(&self), sizeof self) != 0)
      ADD_FAILURE() << "a flooding socket cannot take its address";
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const auto start = Clock::now();
  for (std::uint32_t id = 1; flooding; ++id) {
    const auto bytes = ConnectRequest(id * 2654435761u);
    sendto(fds[id % fds.size()], bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    ++sent;
    std::this_thread::sleep_until(start + std::chrono::microseconds(500) * id);
  }
  for (int fd : fds) close(fd);
}

struct RelayThread {
  EnetTransport transport;
  Relay relay;
  std::atomic<bool> stop{false};
  std::thread thread;

  explicit RelayThread(const EnetOptions& options, RelayOptions relayOptions)
      : transport(options), relay(transport, relayOptions) {
    thread = std::thread([this] {
      const auto origin = Clock::now();
      while (!stop) {
        transport.WaitForTraffic(1);
        relay.Step(Since(origin));
      }
    });
  }
  ~RelayThread() {
    stop = true;
    thread.join();
  }
};

struct UdpPeer {
  std::vector<ClientEvent> events;
  ClientCore core{[] { return std::make_unique<EnetTransport>(EnetOptions{}); },
                  [this](const ClientEvent& e) { events.push_back(e); }};
};

// Updates the clients every millisecond until `done` holds; the seconds it took, or -1 after
// `seconds`.
template <class Done>
double Pump(std::initializer_list<UdpPeer*> peers, Clock::time_point origin, Done done, double seconds) {
  const double start = Since(origin);
  while (Since(origin) - start < seconds) {
    for (UdpPeer* p : peers) p->core.Update(Since(origin));
    if (done()) return Since(origin) - start;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return -1;
}

ClientSettings To(std::uint16_t port, std::string name) {
  ClientSettings s;
  s.host = "127.0.0.1";
  s.port = port;
  s.gameVersion = "v1.0";
  s.playerName = std::move(name);
  return s;
}

TEST(HandshakeFlood, ANewcomerConnectsWithinASecondAndTheConnectedStay) {
  // Few slots, so that without the bounds the flood would fill them all in a few milliseconds.
  RelayOptions relayOptions;
  relayOptions.maxConnections = 64;
  relayOptions.statsInterval = 0;
  RelayThread relay(EnetOptions{.bindHost = "127.0.0.1", .port = 0, .listen = true, .maxPeers = 64}, relayOptions);
  const std::uint16_t port = relay.transport.LocalPort();
  const auto origin = Clock::now();

  UdpPeer settled;
  settled.core.Connect(To(port, "settled"));
  ASSERT_GE(Pump(
                {&settled}, origin, [&] { return settled.core.IsConnected(); }, 2.0),
            0);

  // 2,000 requests a second from one socket, each with a new identifier, none acknowledged.
  std::atomic<bool> flooding{true};
  std::atomic<int> sent{0};
  const auto floodStart = Clock::now();
  std::thread flood([&] { Flood(port, 1, flooding, sent); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  UdpPeer newcomer;
  newcomer.core.Connect(To(port, "new"));
  const double took = Pump(
      {&newcomer, &settled}, origin, [&] { return newcomer.core.IsConnected(); }, 1.0);
  const int pings = static_cast<int>(settled.events.size());
  Pump(
      {&newcomer, &settled}, origin, [] { return false; }, 0.3);
  flooding = false;
  flood.join();
  const double floodSeconds = Since(floodStart);

  EXPECT_GE(took, 0) << "the newcomer did not get in within a second of the flood";
  EXPECT_GE(sent.load(), 2000 * floodSeconds * 0.8);
  EXPECT_TRUE(settled.core.IsConnected());
  EXPECT_EQ(static_cast<int>(settled.events.size()), pings);  // nothing happened to it: no drop
  EXPECT_GT(relay.transport.HandshakesRefused(), static_cast<std::uint64_t>(sent.load() / 2));
}

// The flood comes from many ports of another loopback host, so the kernel spreads it over every
// worker's socket: the bound of that host's half-open handshakes still holds over all of them,
// and what is left of the total lets a newcomer from elsewhere in at once.
TEST(HandshakeFlood, OverSeveralWorkersTheBoundsHoldAcrossTheirSocketsAndANewcomerGetsIn) {
  const auto origin = Clock::now();
  RelayOptions relayOptions;
  relayOptions.statsInterval = 0;
  constexpr std::size_t kBound = 48;  // of the flooding host
  constexpr std::size_t kWorkers = 3;
  RelayWorkersOptions setup;
  setup.workers = kWorkers;
  setup.maxPendingHandshakesPerHost = kBound;
  setup.maxPendingHandshakes = kBound * 2;
  setup.relay = relayOptions;
  RelayWorkers relay(setup, [origin] { return Since(origin); });
  relay.Start();
  const std::uint16_t port = relay.Port();

  UdpPeer settled;
  settled.core.Connect(To(port, "settled"));
  ASSERT_GE(Pump(
                {&settled}, origin, [&] { return settled.core.IsConnected(); }, 2.0),
            0);

  std::atomic<bool> flooding{true};
  std::atomic<int> sent{0};
  const auto floodStart = Clock::now();
  std::thread flood([&] { Flood(port, 64, flooding, sent, INADDR_LOOPBACK + 1); });
  // The most half-open handshakes seen over all sockets while the flood goes on.
  std::size_t most = 0;
  const auto watch = [&] {
    most = std::max(most, relay.PendingHandshakes());
    return false;
  };
  Pump({&settled}, origin, watch, 0.5);

  UdpPeer newcomer;
  newcomer.core.Connect(To(port, "new"));
  const double took = Pump(
      {&newcomer, &settled}, origin,
      [&] {
        watch();
        return newcomer.core.IsConnected();
      },
      1.0);
  Pump({&newcomer, &settled}, origin, watch, 0.5);
  flooding = false;
  flood.join();
  const double floodSeconds = Since(floodStart);

  EXPECT_GE(took, 0) << "the newcomer did not get in within a second of the flood";
  EXPECT_TRUE(settled.core.IsConnected());
  // Each socket may hold a few requests whatever the others hold; without the
  // shared count each would hold the bound.
  EXPECT_LE(most, kBound + kWorkers * 4);
  EXPECT_GE(most, kBound * 3 / 4) << "the flood never filled the bound";
  // The flood lasts about a second when the newcomer gets in at once: its strength is judged
  // by its rate, not by a count that a second's flood only just reaches.
  EXPECT_GE(sent.load(), 2000 * floodSeconds * 0.8);
}

// A flood from many hosts, each within its own bound: the total still holds over every socket.
TEST(HandshakeFlood, FromManyHostsOverSeveralWorkersTheTotalHoldsAcrossTheirSockets) {
  const auto origin = Clock::now();
  RelayOptions relayOptions;
  relayOptions.statsInterval = 0;
  constexpr std::size_t kTotal = 48;
  constexpr std::size_t kWorkers = 3;
  RelayWorkersOptions setup;
  setup.workers = kWorkers;
  setup.maxPendingHandshakesPerHost = kTotal;
  setup.maxPendingHandshakes = kTotal;
  setup.relay = relayOptions;
  RelayWorkers relay(setup, [origin] { return Since(origin); });
  relay.Start();
  std::atomic<bool> flooding{true};
  std::atomic<int> sent{0};
  std::thread flood([&] { Flood(relay.Port(), 64, flooding, sent, INADDR_LOOPBACK + 1, 16); });
  std::size_t most = 0;
  Pump(
      {}, origin,
      [&] {
        most = std::max(most, relay.PendingHandshakes());
        return false;
      },
      1.0);
  flooding = false;
  flood.join();
  EXPECT_LE(most, kTotal + kWorkers * 4);
  EXPECT_GE(most, kTotal * 3 / 4) << "the flood never filled the bound";
}

}  // namespace
}  // namespace net
