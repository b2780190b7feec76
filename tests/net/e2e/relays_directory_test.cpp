// Three relay processes sharing one room directory in a Redis server, with clients over UDP on
// loopback: a room on one relay is listed and joined from another's lobby (the client moves to
// the relay holding it), and a relay that dies leaves every lobby within seconds.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

#include "net/relay/redis_directory.h"
#include "tests/support/child_process.h"
#include "tests/support/udp_client.h"

namespace net {
namespace {

using e2e::Child;
using e2e::RunAll;
using e2e::UdpClient;

// A port nobody listens on now (the server started next takes it).
std::uint16_t FreeTcpPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                     getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0;
  close(fd);
  return bound ? ntohs(a.sin_port) : 0;
}

// A Redis server of the test's own on a free port.
struct RedisServer {
  std::uint16_t port = FreeTcpPort();
  Child child{
      {REDIS_SERVER, "--port", std::to_string(port), "--bind", "127.0.0.1", "--save", "", "--appendonly", "no"}};
  bool Ready() { return port != 0 && !child.WaitForLine("Ready to accept connections", 10).empty(); }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port); }
};

struct Relay {
  Child child;
  std::uint16_t port;
  explicit Relay(const std::string& directory)
      : child({RELAY_PATH, "--listen", "127.0.0.1:0", "--stats-interval", "0", "--directory", directory}),
        port(e2e::ListeningPort(child.WaitForLine("listening on", 5))) {}
};

bool Lists(const UdpClient& c, const std::string& room) {
  for (const RoomInfo& r : c.core.Rooms())
    if (r.name == room) return true;
  return false;
}

ClientSettings To(std::uint16_t port, std::string name) {
  ClientSettings s;
  s.port = port;
  s.gameVersion = "v1";
  s.playerName = std::move(name);
  return s;
}

TEST(SharedDirectory, ARoomOnOneRelayIsJoinedFromAnotherAndADeadRelaysRoomsLeaveEveryLobby) {
  ASSERT_STRNE(REDIS_SERVER, "") << "redis-server is not installed (tools/deps installs it)";
  RedisServer redis;
  ASSERT_TRUE(redis.Ready()) << redis.child.Output();
  const std::string directory = redis.Address();
  Relay a(directory), b(directory), c(directory);
  ASSERT_NE(a.port, 0) << a.child.Output();
  ASSERT_NE(b.port, 0) << b.child.Output();
  ASSERT_NE(c.port, 0) << c.child.Output();

  UdpClient host, guest, onC, watcherA, watcherB;
  host.core.Connect(To(b.port, "Host"));
  guest.core.Connect(To(a.port, "Guest"));
  ClientSettings quick = To(c.port, "OnC");
  quick.timeout = 2;
  onC.core.Connect(quick);
  watcherA.core.Connect(To(a.port, "WatchA"));
  watcherB.core.Connect(To(b.port, "WatchB"));
  const std::vector<UdpClient*> all{&host, &guest, &onC, &watcherA, &watcherB};
  ASSERT_TRUE(RunAll(
      all,
      [&] {
        for (UdpClient* u : all)
          if (!u->core.IsConnected()) return false;
        return true;
      },
      5));
  ASSERT_TRUE(host.core.JoinOrCreate("OnB", {}));
  ASSERT_TRUE(onC.core.JoinOrCreate("OnC", {}));
  ASSERT_TRUE(RunAll(
      all, [&] { return host.core.InRoom() && onC.core.InRoom(); }, 5));

  // B's room is listed in A's lobby, and joined from there on the relay that holds it.
  ASSERT_TRUE(RunAll(
      all, [&] { return Lists(guest, "OnB") && Lists(guest, "OnC"); }, 5));
  ASSERT_TRUE(guest.core.JoinOrCreate("OnB", {}, Table{{"Team", 1}}));
  ASSERT_TRUE(RunAll(
      all, [&] { return guest.core.InRoom() && host.core.Room() && host.core.Room()->players.size() == 2; }, 5));
  EXPECT_EQ(guest.Count<ev::Connected>(), 1u);  // one connection as the game sees it
  EXPECT_FALSE(guest.Saw<ev::Disconnected>());
  const Player* seen = host.core.FindPlayer(guest.core.LocalActor());
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->name, "Guest");
  EXPECT_EQ(seen->properties, (Table{{"Team", 1}}));

  // C dies: its room leaves A's and B's lobbies, and its player hears why.
  ASSERT_TRUE(RunAll(
      all, [&] { return Lists(watcherA, "OnC") && Lists(watcherB, "OnC"); }, 5));
  c.child.Signal(SIGKILL);
  c.child.Wait(5);
  EXPECT_TRUE(RunAll(
      all, [&] { return !Lists(watcherA, "OnC") && !Lists(watcherB, "OnC"); }, 8));
  EXPECT_TRUE(Lists(watcherA, "OnB"));
  EXPECT_TRUE(RunAll(
      all, [&] { return onC.Saw<ev::Disconnected>(); }, 5));
  EXPECT_EQ(onC.EndOf<ev::Disconnected>().reason, CloseReason::Timeout);
  EXPECT_NE(onC.CauseOf<ev::Disconnected>(), "");

  for (Relay* r : {&a, &b}) {
    r->child.Signal(SIGTERM);
    RunAll(
        all, [] { return false; }, 0.3);
    EXPECT_EQ(r->child.Wait(5), 0) << r->child.Output();
  }
  redis.child.Signal(SIGTERM);
  redis.child.Wait(5);
}

const DirectoryRoom* Find(const DirectoryListing& listing, const std::string& name) {
  for (const DirectoryRoom& r : listing.rooms)
    if (r.name == name) return &r;
  return nullptr;
}

// The workers write to the directory and read its listings on their way through a step: a
// Redis server that stops answering must not hold them up, what they wrote shows in their own
// listings at once, and it reaches the server in order once it answers again.
TEST(SharedDirectory, AStalledServerHoldsUpNoWriteOrListingAndGetsTheWritesInOrderAfter) {
  ASSERT_STRNE(REDIS_SERVER, "") << "redis-server is not installed (tools/deps installs it)";
  RedisServer redis;
  ASSERT_TRUE(redis.Ready()) << redis.child.Output();
  auto open = [&](const std::string& relayId) {
    return std::make_unique<RedisRoomDirectory>(
        RedisDirectoryOptions{.host = "127.0.0.1", .port = redis.port, .relayId = relayId, .listCache = 0.05});
  };
  auto mine = open("one");
  ASSERT_EQ(mine->Claim("v1", "Kept", "one/0"), "one/0");
  ASSERT_EQ(mine->Claim("v1", "Dropped", "one/0"), "one/0");
  ASSERT_NE(Find(mine->List("v1"), "Kept"), nullptr);

  redis.child.Signal(SIGSTOP);
  const auto start = std::chrono::steady_clock::now();
  const std::uint64_t before = mine->Changes("v1");
  DirectoryRoom room{
      .name = "Kept", .holder = "one/0", .players = 0, .maxPlayers = 10, .listed = true, .properties = {}};
  for (int players = 1; players <= 50; ++players) {
    room.players = players;
    mine->Update("v1", room);
    mine->SetConnections("v1", "one/0", players);
    mine->List("v1");
  }
  mine->Remove("v1", "Dropped", "one/0");
  const DirectoryListing own = mine->List("v1");
  const std::uint64_t after = mine->Changes("v1");
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  redis.child.Signal(SIGCONT);

  // Each call would have waited for the stalled server (a second's time-out each).
  EXPECT_LT(took, 0.5);
  ASSERT_NE(Find(own, "Kept"), nullptr);
  EXPECT_EQ(Find(own, "Kept")->players, 50);
  EXPECT_EQ(Find(own, "Dropped"), nullptr);
  EXPECT_EQ(own.connections, 50);
  EXPECT_NE(after, before);

  // Another relay sees the last of them once the server answers again.
  auto other = open("two");
  bool arrived = false;
  for (int i = 0; i < 100 && !arrived; ++i) {
    const DirectoryListing seen = other->List("v1");
    const DirectoryRoom* kept = Find(seen, "Kept");
    arrived = kept != nullptr && kept->players == 50 && Find(seen, "Dropped") == nullptr && seen.connections == 50;
    if (!arrived) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(arrived);
  mine.reset();
  other.reset();
  redis.child.Signal(SIGTERM);
  redis.child.Wait(5);
}

}  // namespace
}  // namespace net
