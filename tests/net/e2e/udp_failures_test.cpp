// A client over UDP whose relay dies or shuts down, or that dials an address where nothing
// listens, is told so with a cause and its code, in time, and never hangs; one that leaves is
// forgotten by the relay at once.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <thread>

#include "net/client/client_core.h"
#include "net/transport/enet_transport.h"
#include "tests/support/child_process.h"
#include "tests/support/udp_client.h"

namespace net {
namespace {

using Clock = std::chrono::steady_clock;

using e2e::RunAll;
using e2e::UdpClient;

struct RelayProcess {
  e2e::Child child{{RELAY_PATH, "--listen", "127.0.0.1:0", "--stats-interval", "0"}};
  std::uint16_t port = e2e::ListeningPort(child.WaitForLine("listening on", 5));
  ClientSettings Settings(std::string name) const {
    return ClientSettings{
        .host = "127.0.0.1", .port = port, .gameVersion = "v1.0", .region = "", .playerName = std::move(name)};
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
  const CloseReason reason = client.EndOf<ev::Disconnected>().reason;
  EXPECT_TRUE(reason == CloseReason::Timeout || reason == CloseReason::LinkLost) << static_cast<unsigned>(reason);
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
  EXPECT_EQ(ClassOf(client.EndOf<ev::ConnectionFailed>().reason), CloseClass::Misc);  // no answer, in some form
  EXPECT_FALSE(client.Saw<ev::Connected>());
  EXPECT_EQ(client.core.State(), ConnectionState::Disconnected);
  // And it can try again afterwards.
  EXPECT_TRUE(client.core.Connect(settings));
}

// A relay address that does not resolve fails the attempt at once, with the host in the cause.
TEST(UdpFailures, ConnectingToAHostThatDoesNotResolveFailsWithBadAddress) {
  UdpClient client;
  const ClientSettings settings{
      .host = "no such host name.invalid", .port = 27960, .gameVersion = "v1.0", .region = "", .playerName = "A"};
  ASSERT_TRUE(client.core.Connect(settings));
  ASSERT_GE(client.RunUntil([&] { return client.Saw<ev::ConnectionFailed>(); }, 1), 0);
  EXPECT_EQ(client.EndOf<ev::ConnectionFailed>().reason, CloseReason::BadAddress);
  EXPECT_NE(client.CauseOf<ev::ConnectionFailed>().find("no such host name.invalid:27960"), std::string::npos)
      << client.CauseOf<ev::ConnectionFailed>();
  EXPECT_EQ(client.core.State(), ConnectionState::Disconnected);
}

TEST(UdpFailures, ARelayStoppedCleanlyTellsItsClientsWhyAtOnce) {
  RelayProcess relay;
  ASSERT_NE(relay.port, 0) << relay.child.Output();
  UdpClient client;
  ASSERT_TRUE(client.core.Connect(relay.Settings("A")));
  ASSERT_GE(client.RunUntil([&] { return client.core.IsConnected(); }, 5), 0);
  ASSERT_TRUE(client.core.JoinOrCreate("R", {}));
  ASSERT_GE(client.RunUntil([&] { return client.core.InRoom(); }, 5), 0);

  relay.child.Signal(SIGTERM);
  const double took = client.RunUntil([&] { return client.Saw<ev::Disconnected>(); }, 5);
  ASSERT_GE(took, 0) << "no disconnected notification";
  EXPECT_LT(took, 1.0);  // told, not timed out
  EXPECT_EQ(client.EndOf<ev::Disconnected>().reason, CloseReason::RelayClosing);
  EXPECT_NE(client.CauseOf<ev::Disconnected>().find("shutting down"), std::string::npos)
      << client.CauseOf<ev::Disconnected>();
  EXPECT_EQ(relay.child.Wait(5), 0);
}

// A room-list refresh drops the connection and connects anew: the old one must be gone from the
// relay by the time the new one reads the lobby, or every player counts one too many.
TEST(UdpFailures, AClientThatConnectsAnewIsForgottenAtOnce) {
  RelayProcess relay;
  ASSERT_NE(relay.port, 0) << relay.child.Output();
  UdpClient a, b, c;
  std::vector<UdpClient*> all = {&a, &b, &c};
  for (UdpClient* client : all) ASSERT_TRUE(client->core.Connect(relay.Settings("P")));
  ASSERT_TRUE(RunAll(
      all, [&] { return c.core.PlayersOnline() == 3; }, 5))
      << c.core.PlayersOnline();

  c.core.Disconnect();
  ASSERT_TRUE(RunAll(
      all, [&] { return c.core.State() == ConnectionState::Disconnected; }, 1));
  c.events.clear();
  ASSERT_TRUE(c.core.Connect(relay.Settings("P")));
  ASSERT_TRUE(RunAll(
      all, [&] { return c.Saw<ev::LobbyUpdated>(); }, 5));
  // The first lobby the new connection reads, and every one for a while after, counts three.
  EXPECT_EQ(c.core.PlayersOnline(), 3);
  RunAll(
      all, [] { return false; }, 1.5);
  EXPECT_EQ(c.core.PlayersOnline(), 3);
  EXPECT_EQ(a.core.PlayersOnline(), 3);
  relay.child.Signal(SIGTERM);
  EXPECT_EQ(relay.child.Wait(5), 0);
  EXPECT_NE(relay.child.Output().find("closed by the peer (the client left)"), std::string::npos)
      << relay.child.Output();
}

}  // namespace
}  // namespace net
