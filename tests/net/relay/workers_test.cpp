// A relay of two workers on the in-process network: each worker has its own listening
// transport, the clients choose which one they connect to, and rooms live on the worker that
// created them. Every lobby lists every room, and a client is served by the worker holding its
// room without reconnecting.
#include <gtest/gtest.h>

#include <deque>

#include "net/relay/relay_worker.h"
#include "net/relay/room_directory.h"
#include "net/testing/loopback_rig.h"

namespace net {
namespace {

using testing::CoreClient;

constexpr std::uint16_t kPorts[] = {27960, 27961};

struct TwoWorkers : ::testing::Test {
  LoopbackNetwork network{7};
  WorkerExchange exchange{2};
  LocalRoomDirectory directory;
  std::vector<std::string> log;
  std::vector<std::unique_ptr<Transport>> sockets;
  std::deque<RelayWorker> workers;
  std::vector<std::unique_ptr<CoreClient>> clients;
  double now = 0;

  void SetUp() override {
    RelayOptions options;
    options.lobbyInterval = 0.05;
    for (std::size_t i = 0; i < 2; ++i) {
      sockets.push_back(network.Listen(kPorts[i]));
      workers.emplace_back(*sockets[i], exchange,
                           RelayWorkerSetup{.index = i, .relayId = "r", .directory = &directory, .relay = options},
                           [this](std::string_view line) { log.emplace_back(line); });
    }
  }
  void Step() {
    now += 0.01;
    network.AdvanceTo(now);
    for (RelayWorker& w : workers) w.Step(now);
    for (auto& c : clients) c->Core().Update(now);
  }
  template <class Done>
  bool RunUntil(Done done, double seconds = 5) {
    for (double t = 0; t < seconds; t += 0.01) {
      if (done()) return true;
      Step();
    }
    return done();
  }
  void Run(double seconds) {
    for (double t = 0; t < seconds; t += 0.01) Step();
  }
  CoreClient& Connect(const std::string& name, std::size_t worker) {
    clients.push_back(std::make_unique<CoreClient>([this] { return network.CreateClient(); }));
    CoreClient& c = *clients.back();
    ClientSettings s;
    s.host = "loopback";
    s.port = kPorts[worker];
    s.gameVersion = "v1";
    s.playerName = name;
    c->Connect(s);
    EXPECT_TRUE(RunUntil([&] { return c->IsConnected(); }));
    return c;
  }
  CoreClient& InRoom(const std::string& name, std::size_t worker, const std::string& room,
                     const RoomOptions& options = {}) {
    CoreClient& c = Connect(name, worker);
    c->JoinOrCreate(room, options);
    EXPECT_TRUE(RunUntil([&] { return c->InRoom(); })) << name << " did not join " << room;
    return c;
  }
  static std::size_t Players(CoreClient& c) {
    const RoomState* room = c->Room();
    return room == nullptr ? 0 : room->players.size();
  }
  static bool Lists(CoreClient& c, const std::string& room) {
    for (const RoomInfo& r : c->Rooms())
      if (r.name == room) return true;
    return false;
  }
};

TEST_F(TwoWorkers, ARoomOfOneWorkerIsListedAndJoinedFromTheOtherWithoutReconnecting) {
  RoomOptions o;
  o.properties = Table{{"Map", "Harbour"}};
  o.lobbyKeys = {"Map"};
  CoreClient& a = InRoom("A", 0, "R", o);
  CoreClient& b = Connect("B", 1);
  ASSERT_TRUE(RunUntil([&] { return Lists(b, "R"); }));
  EXPECT_EQ(b->Rooms().front().properties, (Table{{"Map", "Harbour"}}));
  EXPECT_EQ(b->Rooms().front().players, 1);

  b->JoinOrCreate("R", {});
  ASSERT_TRUE(RunUntil([&] { return b->InRoom() && Players(a) == 2; }));
  EXPECT_EQ(b->LocalActor(), 2);
  EXPECT_FALSE(b.Of<ev::JoinedRoom>().front().created);
  EXPECT_EQ(b.Of<ev::Connected>().size(), 1u);  // the same link throughout
  EXPECT_EQ(b->Room()->properties, (Table{{"Map", "Harbour"}}));

  // Calls, samples and properties cross between the workers both ways.
  a.Events().clear();
  b.Events().clear();
  ASSERT_TRUE(a->Rpc(100, "Hello", RpcTarget::Others, {Value(1)}));
  ASSERT_TRUE(b->SetPlayerProperties(2, Table{{"Team", 1}}));
  ASSERT_TRUE(b->Rpc(100, "Hi", RpcTarget::Others, {Value(2)}));
  ASSERT_TRUE(a->SendState(100, {Value(0.5f)}));
  ASSERT_TRUE(RunUntil([&] {
    return !b.Of<ev::RpcReceived>().empty() && !a.Of<ev::RpcReceived>().empty() && !b.Of<ev::StateReceived>().empty() &&
           !a.Of<ev::PlayerPropertiesChanged>().empty();
  }));
  EXPECT_EQ(b.Of<ev::RpcReceived>().front().method, "Hello");
  EXPECT_EQ(a.Of<ev::RpcReceived>().front().sender, 2);  // stamped by the relay holding the room
  EXPECT_EQ(a.PlayerOf(2).properties, (Table{{"Team", 1}}));

  // Its departure reaches the room; the room stays listed with one player.
  b->Disconnect();
  ASSERT_TRUE(RunUntil([&] { return Players(a) == 1; }));
  EXPECT_EQ(workers[0].GetRelay().Stats().connections, 1u);
  EXPECT_EQ(workers[1].Link().ServedForOthers(), 0u);
}

TEST_F(TwoWorkers, AClientMovesOnAndBackHomeAndHearsWhyItsServingWorkerClosed) {
  CoreClient& a = InRoom("A", 0, "R");
  CoreClient& c = InRoom("C", 1, "Home");
  CoreClient& b = InRoom("B", 1, "R");  // served by worker 0
  b->Leave();
  ASSERT_TRUE(RunUntil([&] { return !b->InRoom() && Players(a) == 1; }));
  b->JoinOrCreate("Home", {});  // held by worker 1, where B's link is
  ASSERT_TRUE(RunUntil([&] { return b->InRoom() && Players(c) == 2; }));
  EXPECT_EQ(workers[0].Link().ServedForOthers(), 0u);
  c.Events().clear();
  ASSERT_TRUE(b->Rpc(100, "Back", RpcTarget::Others, {}));
  ASSERT_TRUE(RunUntil([&] { return !c.Of<ev::RpcReceived>().empty(); }));

  // A client served for another worker learns why when its serving worker closes.
  CoreClient& d = InRoom("D", 1, "R");
  ASSERT_EQ(workers[0].Link().ServedForOthers(), 1u);
  workers[0].GetRelay().Shutdown();
  ASSERT_TRUE(RunUntil([&] { return !d.Of<ev::Disconnected>().empty(); }));
  EXPECT_EQ(d.Of<ev::Disconnected>().front().reason, CloseReason::RelayClosing);
  EXPECT_TRUE(b->InRoom());
}

TEST_F(TwoWorkers, TwoWorkersCreatingOneRoomAtOnceEndInOneRoom) {
  CoreClient& a = Connect("A", 0);
  CoreClient& b = Connect("B", 1);
  a->JoinOrCreate("Same", {});
  b->JoinOrCreate("Same", {});
  ASSERT_TRUE(RunUntil([&] { return a->InRoom() && b->InRoom(); }));
  Run(0.1);
  EXPECT_EQ(Players(a), 2u);
  EXPECT_EQ(Players(b), 2u);
  EXPECT_EQ(a.Of<ev::JoinedRoom>().front().created + b.Of<ev::JoinedRoom>().front().created, 1);
  // The room goes from every lobby once both leave.
  a->Disconnect();
  b->Leave();
  ASSERT_TRUE(RunUntil([&] { return !b->InRoom(); }));
  ASSERT_TRUE(RunUntil([&] { return directory.List("v1").rooms.empty(); }));
  EXPECT_FALSE(Lists(b, "Same"));
}

}  // namespace
}  // namespace net
