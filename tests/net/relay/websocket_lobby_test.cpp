// The relay's two doors in one lobby, over real sockets on loopback: a browser's client on the
// WebSocket door sees the room a UDP client created, whichever worker holds it, joins it, and
// each hears the other's call.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "net/relay/relay_workers.h"
#include "net/relay/websocket_listener.h"
#include "tests/support/udp_client.h"
#include "tests/support/websocket_client.h"

namespace net {
namespace {

using e2e::UdpClient;

TEST(RelayDoors, ABrowsersClientSeesAndJoinsTheRoomOfAUdpClient) {
  for (const std::size_t workers : {std::size_t{1}, std::size_t{3}}) {
    SCOPED_TRACE("workers: " + std::to_string(workers));
    const auto origin = e2e::Clock::now();
    auto seconds = [origin] { return std::chrono::duration<double>(e2e::Clock::now() - origin).count(); };
    WebSocketListener door(WebSocketListenerOptions{});
    RelayOptions options;
    options.statsInterval = 0;
    options.lobbyInterval = 0.05;
    RelayWorkersOptions setup;
    setup.workers = workers;
    setup.relay = options;
    setup.webSocket = &door;
    RelayWorkers relay(setup, seconds);
    relay.Start();
    std::vector<std::unique_ptr<UdpClient>> clients;
    auto all = [&] {
      std::vector<UdpClient*> out;
      out.reserve(clients.size());
      for (auto& c : clients) out.push_back(c.get());
      return out;
    };
    auto connect = [&](UdpClient& c, std::uint16_t port, const std::string& name) {
      ClientSettings s;
      s.port = port;
      s.gameVersion = "v1.0";
      s.playerName = name;
      ASSERT_TRUE(c.core.Connect(s));
      ASSERT_TRUE(e2e::RunAll(
          all(), [&] { return c.core.IsConnected(); }, 3.0))
          << name << " did not connect";
    };

    // The browser's client waits in the lobby before the room exists.
    clients.push_back(std::make_unique<UdpClient>([] { return std::make_unique<e2e::WebSocketClientTransport>(); }));
    UdpClient& web = *clients.back();
    connect(web, door.LocalPort(), "Bea");
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    // UDP clients until one came in on the last worker's socket (the door is on the first's).
    UdpClient* creator = nullptr;
    while (creator == nullptr && clients.size() < 40) {
      const std::size_t before = relay.WorkerStats().back().connections;
      clients.push_back(std::make_unique<UdpClient>());
      connect(*clients.back(), relay.Port(), "Ann");
      ASSERT_FALSE(::testing::Test::HasFatalFailure());
      e2e::RunAll(
          all(), [] { return false; }, 0.15);  // the workers' statistics catch up
      if (relay.WorkerStats().back().connections > before) creator = clients.back().get();
    }
    ASSERT_NE(creator, nullptr) << "no UDP client landed on the last worker";

    RoomOptions meeting;
    meeting.maxPlayers = 10;
    ASSERT_TRUE(creator->core.JoinOrCreate("Web Meeting", meeting));
    auto listed = [&] {
      const auto& rooms = web.core.Rooms();
      return std::any_of(rooms.begin(), rooms.end(),
                         [](const RoomInfo& r) { return r.name == "Web Meeting" && r.players == 1; });
    };
    ASSERT_TRUE(e2e::RunAll(all(), listed, 5.0)) << "the browser's client never saw the room in its lobby";

    ASSERT_TRUE(web.core.JoinOrCreate("Web Meeting", {}));
    auto met = [&] {
      for (UdpClient* c : {&web, creator})
        if (const RoomState* room = c->core.Room(); room == nullptr || room->players.size() != 2) return false;
      return true;
    };
    ASSERT_TRUE(e2e::RunAll(all(), met, 5.0)) << "they did not meet in one room";
    ASSERT_TRUE(web.core.Rpc(100, "Hello", RpcTarget::Others, {}));
    ASSERT_TRUE(creator->core.Rpc(100, "Hello", RpcTarget::Others, {}));
    EXPECT_TRUE(e2e::RunAll(
        all(), [&] { return web.Count<ev::RpcReceived>() == 1 && creator->Count<ev::RpcReceived>() == 1; }, 5.0));
    relay.Stop();
  }
}

}  // namespace
}  // namespace net
