// A relay of several worker threads over real UDP on loopback: the workers share one port,
// the kernel spreads the clients over their sockets, and clients on different sockets still
// meet in one room, each on the link it opened.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <variant>

#include "net/client/client_core.h"
#include "net/relay/relay_workers.h"
#include "net/transport/enet_transport.h"
#include "tests/support/udp_client.h"

namespace net {
namespace {

using Clock = std::chrono::steady_clock;

using e2e::UdpClient;

TEST(RelayWorkersOverUdp, ClientsOnEverySocketMeetInOneRoom) {
  const auto origin = Clock::now();
  auto seconds = [origin] { return std::chrono::duration<double>(Clock::now() - origin).count(); };
  RelayOptions options;
  options.statsInterval = 0;
  options.lobbyInterval = 0.05;
  RelayWorkersOptions setup;
  setup.workers = 2;
  setup.relay = options;
  RelayWorkers relay(setup, seconds);
  relay.Start();
  std::vector<std::unique_ptr<UdpClient>> clients;
  auto pump = [&](auto done, double limit) {
    const double start = seconds();
    while (seconds() - start < limit) {
      for (auto& c : clients) c->core.Update(seconds());
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  };
  // Clients until both workers' sockets have some (the kernel picks by the client's port).
  auto bothHaveSome = [&] {
    const auto stats = relay.WorkerStats();
    return stats[0].connections > 0 && stats[1].connections > 0;
  };
  while (clients.size() < 24 && (clients.size() < 4 || !bothHaveSome())) {
    clients.push_back(std::make_unique<UdpClient>());
    ClientSettings s;
    s.port = relay.Port();
    s.gameVersion = "v1";
    s.playerName = "P" + std::to_string(clients.size());
    clients.back()->core.Connect(s);
    ASSERT_TRUE(pump([&] { return clients.back()->core.IsConnected(); }, 3.0));
    pump([] { return false; }, 0.15);  // the workers' statistics catch up
  }
  ASSERT_TRUE(bothHaveSome()) << "every client landed on one socket";

  for (auto& c : clients) c->core.JoinOrCreate("R", {});
  const std::size_t n = clients.size();
  ASSERT_TRUE(pump(
      [&] {
        for (auto& c : clients)
          if (const RoomState* room = c->core.Room(); room == nullptr || room->players.size() != n) return false;
        return true;
      },
      5.0));
  for (auto& c : clients) ASSERT_TRUE(c->core.Rpc(100, "Hi", RpcTarget::Others, {}));
  EXPECT_TRUE(pump(
      [&] {
        for (auto& c : clients)
          if (c->Count<ev::RpcReceived>() != n - 1) return false;
        return true;
      },
      5.0));
  for (auto& c : clients) EXPECT_EQ(c->Count<ev::Connected>(), 1u);
  pump([] { return false; }, 0.15);
  EXPECT_EQ(relay.Stats().rooms, 1u);
  EXPECT_EQ(relay.Stats().connections, n);

  // Stopping tells every client why, whichever socket it is on (their answers let it finish).
  std::thread stopping([&] { relay.Stop(); });
  EXPECT_TRUE(pump(
      [&] {
        for (auto& c : clients)
          if (c->Count<ev::Disconnected>() == 0) return false;
        return true;
      },
      3.0));
  stopping.join();
  for (auto& c : clients) {
    for (const ClientEvent& e : c->events)
      if (auto* d = std::get_if<ev::Disconnected>(&e)) {
        EXPECT_EQ(d->reason, CloseReason::RelayClosing);
      }
  }
}

// Connections that never say hello, arriving in waves over every worker's socket: the bound on
// those waiting holds over all workers together (each making room among its own), and a
// client that says hello still gets in.
TEST(RelayWorkersOverUdp, SilentConnectionsAreBoundedOverAllWorkersTogether) {
  const auto origin = Clock::now();
  auto seconds = [origin] { return std::chrono::duration<double>(Clock::now() - origin).count(); };
  constexpr std::size_t kBound = 12, kWorkers = 3;
  RelayOptions options;
  options.statsInterval = 0;
  options.maxHandshakes = kBound;
  options.handshakeTimeout = 30;
  RelayWorkersOptions setup;
  setup.workers = kWorkers;
  setup.relay = options;
  RelayWorkers relay(setup, seconds);
  relay.Start();
  std::vector<std::unique_ptr<EnetTransport>> silent;
  std::vector<TransportEvent> ignored;
  auto pumpSilent = [&](double limit) {
    const double start = seconds();
    while (seconds() - start < limit) {
      for (auto& t : silent) t->Poll(ignored);
      ignored.clear();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  for (int wave = 0; wave < 6; ++wave) {
    for (int i = 0; i < 10; ++i) {
      silent.push_back(std::make_unique<EnetTransport>(EnetOptions{}));
      silent.back()->Connect("127.0.0.1", relay.Port());
    }
    pumpSilent(0.35);  // past the grace, so the next wave's make room
  }
  std::size_t waiting = 0, socketsUsed = 0;
  for (const RelayStats& s : relay.WorkerStats()) {
    waiting += s.connections;
    socketsUsed += s.connections > 0 ? 1 : 0;
  }
  ASSERT_GE(socketsUsed, 2u) << "the silent connections all landed on one socket";
  // Each worker keeps a few of its own whatever the others hold; alone, each would keep the bound.
  EXPECT_LE(waiting, kBound + kWorkers * 4);
  EXPECT_GE(waiting, kBound / 2);

  UdpClient newcomer;
  ClientSettings s;
  s.port = relay.Port();
  s.gameVersion = "v1";
  s.playerName = "New";
  newcomer.core.Connect(s);
  bool in = false;
  for (int i = 0; i < 2000 && !in; ++i) {
    newcomer.core.Update(seconds());
    for (auto& t : silent) t->Poll(ignored);
    ignored.clear();
    in = newcomer.core.IsConnected();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(in);
}

}  // namespace
}  // namespace net
