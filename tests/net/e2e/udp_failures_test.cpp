// A client over UDP whose relay dies, or that dials an address where nothing listens, is told
// so with a cause, in time, and never hangs.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <thread>

#include "net/client/client_core.h"
#include "net/transport/enet_transport.h"
#include "tests/support/child_process.h"

namespace net {
namespace {

using Clock = std::chrono::steady_clock;

struct UdpClient {
  std::vector<ClientEvent> events;
  ClientCore core{[] { return std::make_unique<EnetTransport>(EnetOptions{}); },
                  [this](const ClientEvent& e) { events.push_back(e); }};
  Clock::time_point origin = Clock::now();

  double Now() const { return std::chrono::duration<double>(Clock::now() - origin).count(); }
  // Updates every millisecond until `done` holds or `seconds` pass; the seconds it took, or -1.
  template <class Done>
  double RunUntil(Done done, double seconds) {
    const double start = Now();
    while (Now() - start < seconds) {
      core.Update(Now());
      if (done()) return Now() - start;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
  }
  template <class E>
  bool Saw() const {
    for (const ClientEvent& e : events)
      if (std::holds_alternative<E>(e)) return true;
    return false;
  }
  // The cause of the first event of kind E ("" when there is none).
  template <class E>
  std::string CauseOf() const {
    for (const ClientEvent& e : events)
      if (const E* x = std::get_if<E>(&e)) return x->cause;
    return {};
  }
};

// A UDP port on loopback that nobody holds (it was free a moment ago).
std::uint16_t FreePort() {
  const int s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
  close(s);
  return ntohs(a.sin_port);
}

TEST(UdpFailures, ClientOfAKilledRelayIsToldItIsDisconnectedWithACauseWithinItsTimeout) {
  e2e::Child relay({RELAY_PATH, "--listen", "127.0.0.1:0", "--stats-interval", "0"});
  ASSERT_TRUE(relay.Started());
  const std::uint16_t port = e2e::ListeningPort(relay.WaitForLine("listening on", 5));
  ASSERT_NE(port, 0) << relay.Output();
  UdpClient client;
  ClientSettings settings{.host = "127.0.0.1", .port = port, .gameVersion = "v1.0", .region = "", .playerName = "A"};
  settings.timeout = 2.0;
  ASSERT_TRUE(client.core.Connect(settings));
  ASSERT_GE(client.RunUntil([&] { return client.core.IsConnected(); }, 5), 0);
  ASSERT_TRUE(client.core.JoinOrCreate("R", {}));
  ASSERT_GE(client.RunUntil([&] { return client.core.InRoom(); }, 5), 0);
  client.events.clear();

  relay.Signal(SIGKILL);  // no goodbye: the relay is simply gone
  const double took = client.RunUntil([&] { return client.Saw<ev::Disconnected>(); }, 3 * settings.timeout);
  ASSERT_GE(took, 0) << "no disconnected notification";
  EXPECT_LE(took, settings.timeout + 1.5);
  EXPECT_NE(client.CauseOf<ev::Disconnected>(), "");
  EXPECT_TRUE(client.Saw<ev::LeftRoom>());  // the room went with the connection
  EXPECT_EQ(client.core.State(), ConnectionState::Disconnected);
  EXPECT_FALSE(client.core.InRoom());
}

TEST(UdpFailures, ConnectingWhereNothingListensFailsWithACauseInsteadOfHanging) {
  UdpClient client;
  ClientSettings settings{
      .host = "127.0.0.1", .port = FreePort(), .gameVersion = "v1.0", .region = "", .playerName = "A"};
  settings.connectTimeout = 1.0;
  ASSERT_TRUE(client.core.Connect(settings));
  const double took = client.RunUntil([&] { return client.Saw<ev::ConnectionFailed>(); }, 5);
  ASSERT_GE(took, 0) << "no connection-failed notification";
  EXPECT_LE(took, settings.connectTimeout + 1.5);
  EXPECT_NE(client.CauseOf<ev::ConnectionFailed>(), "");
  EXPECT_FALSE(client.Saw<ev::Connected>());
  EXPECT_EQ(client.core.State(), ConnectionState::Disconnected);
  // And it can try again afterwards.
  EXPECT_TRUE(client.core.Connect(settings));
}

}  // namespace
}  // namespace net
