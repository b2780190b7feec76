// What an adversary tries in aggregate: filling a room's buffer and joining without reading,
// poisoning the room list, taking another player's name, reading another team's calls, and
// making the relay log without end.
#include <gtest/gtest.h>

#include <algorithm>

#include "net/protocol/limits.h"
#include "net/testing/loopback_rig.h"
#include "net/testing/raw_peer.h"

namespace net {
namespace {

using testing::CoreClient;
using testing::LoopbackRig;
using testing::RawPeer;

RoomOptions Listing(std::vector<std::string> lobbyKeys, Table props = {}) {
  RoomOptions o;
  o.lobbyKeys = std::move(lobbyKeys);
  o.properties = std::move(props);
  return o;
}

// A raw client in `room`, welcomed and joined; it reads only when the test polls it.
std::unique_ptr<RawPeer> RawInRoom(LoopbackRig& rig, const std::string& room, std::uint16_t protocol) {
  auto raw = std::make_unique<RawPeer>(rig);
  rig.Run(0.05);
  raw->Hello(protocol);
  rig.Run(0.05);
  raw->Send(msg::JoinOrCreate{.roomName = room, .options = {}, .playerProperties = {}});
  rig.Run(0.05);
  return raw;
}

TEST(BufferedCalls, AreBoundedPerSenderAndPerRoom) {
  LoopbackRig rig;
  std::vector<CoreClient*> senders;
  for (int i = 0; i < 5; ++i) senders.push_back(&rig.AddClientInRoom("S" + std::to_string(i), "R"));
  const Value large(std::string(1000, 'x'));
  // Each sender tries to buffer 300 KB, over its share; the flood limit is never reached.
  for (int round = 0; round < 30; ++round) {
    for (CoreClient* s : senders)
      for (int k = 0; k < 10; ++k) (*s)->Rpc(100, "Big", RpcTarget::All, {large}, true);
    rig.Run(0.1);
  }
  rig.Run(0.5);
  const RelayStats stats = rig.GetRelay().Stats();
  EXPECT_LE(stats.bufferedBytes, limits::kMaxBufferedBytesPerRoom);
  EXPECT_GT(stats.bufferedBytes, limits::kMaxBufferedBytesPerRoom - 2 * 1100);  // the room's bound was the limit
  // The first four filled their shares; the fifth found the room full.
  for (CoreClient* s : senders) {
    EXPECT_TRUE((*s)->IsConnected());
    EXPECT_FALSE(s->Of<ev::Notice>().empty());
    EXPECT_EQ(s->Of<ev::Notice>().front().text, "the room's buffer is full");
  }
  EXPECT_GE(stats.refusals, 5u * 300 - limits::kMaxBufferedBytesPerRoom / 1000);
  // A joiner gets exactly what was kept, each sender's share at most.
  CoreClient& late = rig.AddClientInRoom("Late", "R");
  rig.Run(1.0);
  std::map<std::int32_t, std::size_t> bySender;
  for (const auto& call : late.Of<ev::RpcReceived>()) ++bySender[call.sender];
  std::size_t total = 0;
  for (const auto& [sender, n] : bySender) {
    EXPECT_LE(n * 1000, limits::kMaxBufferedBytesPerSender) << "actor " << sender;
    total += n;
  }
  EXPECT_GT(total * 1000, limits::kMaxBufferedBytesPerRoom * 9 / 10);
}

TEST(BufferedCalls, JoinersThatStopReadingCostABoundedAmountAndAreClosed) {
  RelayOptions options;
  LoopbackRig rig(1, options);
  CoreClient& a = rig.AddClientInRoom("A", "R");
  CoreClient& b = rig.AddClientInRoom("B", "R");
  CoreClient& c = rig.AddClientInRoom("C", "R");
  CoreClient& d = rig.AddClientInRoom("D", "R");
  const Value large(std::string(1000, 'x'));
  for (int round = 0; round < 30; ++round) {
    for (CoreClient* s : {&a, &b, &c, &d})
      for (int k = 0; k < 8; ++k) (*s)->Rpc(100, "Big", RpcTarget::All, {large}, true);
    rig.Run(0.1);
  }
  ASSERT_EQ(rig.GetRelay().Stats().refusals, 0u);  // all 960 kept: close to the room's bound
  ASSERT_GT(rig.GetRelay().Stats().bufferedBytes, 900'000u);
  const std::size_t before = rig.Network().UnreadReliableBytes();
  // Eight joiners that never read: each would be sent a copy of the whole buffer at once.
  std::vector<std::unique_ptr<RawPeer>> stalled;
  for (int i = 0; i < 8; ++i) stalled.push_back(RawInRoom(rig, "R", limits::kProtocolVersion));
  rig.Run(0.5);
  // What waits for them is the catch-up window each, not the buffer each.
  const std::size_t perJoiner = options.catchUpWindowBytes + 2 * 1100;
  EXPECT_LE(rig.Network().UnreadReliableBytes(), before + 8 * perJoiner);
  EXPECT_LE(rig.GetRelay().Stats().queuedBytes, 8 * options.maxOutboxBytes);
  // A joiner that reads gets the whole buffer, in order, while the stalled ones wait.
  CoreClient& reader = rig.AddClientInRoom("Reader", "R");
  ASSERT_TRUE(rig.RunUntil([&] { return reader.Of<ev::RpcReceived>().size() >= 960; }, 5));
  EXPECT_EQ(reader.Of<ev::RpcReceived>().size(), 960u);
  EXPECT_EQ(reader.Of<ev::RpcReceived>().front().sender, 1);
  // The room goes on talking; a stalled joiner's outbox reaches its bound and it is closed.
  for (int round = 0; round < 40 && rig.GetRelay().Stats().closedForBacklog < 8; ++round) {
    for (CoreClient* s : {&a, &b})
      for (int k = 0; k < 20; ++k) (*s)->Rpc(100, "Chat", RpcTarget::All, {large});
    rig.Run(0.1);
  }
  EXPECT_EQ(rig.GetRelay().Stats().closedForBacklog, 8u);
  EXPECT_EQ(rig.GetRelay().Stats().queuedBytes, 0u);
  EXPECT_TRUE(rig.RelayLogged("too slow to catch up with the room"));
  for (CoreClient* s : {&a, &b, &c, &d, &reader}) EXPECT_TRUE((*s)->InRoom());
}

TEST(BufferedCalls, AMemberThatStopsReadingIsClosedBeforeItsBacklogGrowsPastTheBound) {
  RelayOptions options;
  options.maxBacklogBytes = 200 * 1024;
  LoopbackRig rig(1, options);
  CoreClient& a = rig.AddClientInRoom("A", "R");
  auto stalled = RawInRoom(rig, "R", limits::kProtocolVersion);
  const Value large(std::string(1000, 'x'));
  std::size_t mostUnread = 0;
  for (int round = 0; round < 30 && !a.Of<ev::PlayerLeft>().size(); ++round) {
    for (int k = 0; k < 20; ++k) a->Rpc(100, "Chat", RpcTarget::Others, {large});
    rig.Run(0.1);
    mostUnread = std::max(mostUnread, rig.Network().UnreadReliableBytes());
  }
  EXPECT_EQ(a.Of<ev::PlayerLeft>().size(), 1u);
  EXPECT_EQ(rig.GetRelay().Stats().closedForBacklog, 1u);
  // Checked ten times a second, so one check's worth of traffic over the bound at most.
  EXPECT_LE(mostUnread, options.maxBacklogBytes + 20 * 1100);
}

TEST(Lobby, APoisonedListStillListsEveryOtherRoom) {
  LoopbackRig rig;
  const Value bulky(std::string(990, 'p'));
  // Listed properties over the bound: refused at creation and on a later write.
  CoreClient& tooBig = rig.AddConnectedClient("X");
  tooBig->JoinOrCreate("Huge", Listing({"Blob", "More"}, Table{{"Blob", bulky}, {"More", bulky}}));
  rig.Run(0.2);
  ASSERT_EQ(tooBig.Of<ev::CreateFailed>().size(), 1u);
  EXPECT_EQ(tooBig.Of<ev::CreateFailed>()[0].reason, "lobby-listed room properties too large");
  CoreClient& grower = rig.AddClientInRoom("G", "Grower", Listing({"Blob", "More"}, Table{{"Blob", bulky}}));
  grower->SetRoomProperties(Table{{"More", bulky}});
  rig.Run(0.2);
  EXPECT_EQ(grower.Of<ev::WriteRefused>().size(), 1u);
  EXPECT_EQ(grower.Room().properties.Find("More"), nullptr);
  // Eighty rooms at the bound are more than one message holds; the list comes in parts.
  for (int i = 0; i < 80; ++i)
    rig.AddClientInRoom("P" + std::to_string(i), "Poison" + std::to_string(i),
                        Listing({"Blob"}, Table{{"Blob", bulky}}));
  rig.AddClientInRoom("Q", "Quiet", Listing({}));
  CoreClient& watcher = rig.AddConnectedClient("W");
  RawPeer old(rig);
  rig.Run(0.05);
  old.Hello(1);
  rig.Run(1.5);
  ASSERT_EQ(watcher->Rooms().size(), 82u);
  EXPECT_TRUE(std::any_of(watcher->Rooms().begin(), watcher->Rooms().end(),
                          [](const RoomInfo& r) { return r.name == "Quiet"; }));
  EXPECT_EQ(watcher->RoomsOnline(), 82);
  // An older client reads the plain list it knows: as many rooms as one message holds.
  old.Poll();
  const auto lists = old.Of<msg::Lobby>();
  ASSERT_FALSE(lists.empty());
  EXPECT_GT(lists.back().rooms.size(), 20u);
  EXPECT_LT(lists.back().rooms.size(), 82u);
  EXPECT_EQ(lists.back().totalRooms, 82);
  EXPECT_TRUE(old.Of<msg::LobbyPart>().empty());
}

TEST(Names, AreUniqueInARoomWhateverTheCase) {
  LoopbackRig rig;
  CoreClient& a = rig.AddClientInRoom("Ann", "R");
  CoreClient& b = rig.AddClientInRoom("ann", "R");
  CoreClient& c = rig.AddClientInRoom("Ann", "R");
  const std::string longName(limits::kMaxNameBytes - 2, 'z');
  CoreClient& d = rig.AddClientInRoom(longName + "\xc3\xa9", "R");  // ends in a two-byte character
  CoreClient& e = rig.AddClientInRoom(longName + "\xc3\xa9", "R");
  rig.Run(0.2);
  const std::vector<std::string> expected = {"Ann", "ann (2)", "Ann (3)", longName + "\xc3\xa9",
                                             longName.substr(0, limits::kMaxNameBytes - 4) + " (2)"};
  for (CoreClient* p : {&a, &b, &c, &d, &e}) {
    std::vector<std::string> names;
    for (const Player& player : p->Room().players) names.push_back(player.name);
    EXPECT_EQ(names, expected);
  }
  // A rename onto a taken name gets a suffix, and the renamed player learns it too.
  c->SetPlayerName("ANN (2)");
  rig.Run(0.2);
  for (CoreClient* p : {&a, &b, &c}) EXPECT_EQ(p->PlayerOf(3).name, "ANN (2) (2)");
  // A name that is free again is given as asked.
  b->Leave();
  rig.Run(0.2);
  c->SetPlayerName("ann (2)");
  rig.Run(0.2);
  EXPECT_EQ(a.PlayerOf(3).name, "ann (2)");
  EXPECT_EQ(c.PlayerOf(3).name, "ann (2)");
}

TEST(Calls, ToAListReachOnlyTheListedPlayers) {
  LoopbackRig rig;
  CoreClient& a = rig.AddClientInRoom("A", "R");
  CoreClient& b = rig.AddClientInRoom("B", "R");
  CoreClient& c = rig.AddClientInRoom("C", "R");
  auto old = RawInRoom(rig, "R", 1);  // an older client still receives calls meant for it
  CoreClient& d = rig.AddClientInRoom("D", "R");
  rig.Run(0.2);
  for (CoreClient* p : {&a, &b, &c, &d}) p->Events().clear();
  old->Poll();
  old->messages.clear();
  // Listed: the sender, B, the old client (4), a duplicate, and an actor who is not there.
  ASSERT_TRUE(a->RpcTo(100, "TeamSay", {1, 2, 4, 2, 77}, {Value("hold")}));
  ASSERT_EQ(a.Of<ev::RpcReceived>().size(), 1u);  // the sender's own copy, at once
  ASSERT_TRUE(c->RpcTo(100, "TeamSay", {4}, {Value("psst")}));
  EXPECT_TRUE(c.Of<ev::RpcReceived>().empty());  // not listed: no copy of its own
  rig.Run(0.2);
  old->Poll();
  ASSERT_EQ(b.Of<ev::RpcReceived>().size(), 1u);
  EXPECT_EQ(b.Of<ev::RpcReceived>()[0].sender, 1);
  EXPECT_EQ(b.Of<ev::RpcReceived>()[0].args, (ValueList{Value("hold")}));
  EXPECT_TRUE(c.Of<ev::RpcReceived>().empty());
  EXPECT_TRUE(d.Of<ev::RpcReceived>().empty());
  EXPECT_EQ(a.Of<ev::RpcReceived>().size(), 1u);
  const auto calls = old->Of<msg::RpcCall>();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].sender, 1);
  EXPECT_EQ(calls[1].sender, 3);
  EXPECT_FALSE(a->RpcTo(5001, "X", {2}, {}));  // an unknown object is refused on the spot
}

TEST(RefusalLog, IsRateLimitedPerConnectionAndCounted) {
  RelayOptions options;
  options.statsInterval = 0;
  LoopbackRig rig(1, options);
  rig.AddClientInRoom("M", "R");  // the master client, who may write any player's table
  CoreClient& noisy = rig.AddClientInRoom("N", "R");
  CoreClient& other = rig.AddClientInRoom("O", "R");
  auto lines = [&](std::string_view what) {
    return std::count_if(rig.RelayLog().begin(), rig.RelayLog().end(),
                         [&](const std::string& l) { return l.find(what) != std::string::npos; });
  };
  // 300 refused requests in 3 seconds, within the flood limit.
  for (int i = 0; i < 30; ++i) {
    for (int k = 0; k < 10; ++k) noisy->SetPlayerProperties(3, Table{{"Kills", Value(k)}});
    rig.Run(0.1);
  }
  other->SetPlayerProperties(2, Table{{"Kills", Value(1)}});  // another connection has its own share
  rig.Run(0.2);
  const RelayStats stats = rig.GetRelay().Stats();
  EXPECT_EQ(stats.refusals, 301u);
  const auto logged = lines("write by actor 2 to player 3 refused");
  EXPECT_GE(logged, 5);  // the burst
  EXPECT_LE(logged, 5 + 4);  // then about one a second
  EXPECT_EQ(stats.refusalsUnlogged, 300u - static_cast<std::uint64_t>(logged));
  EXPECT_EQ(lines("write by actor 3 to player 2 refused"), 1);
  EXPECT_GE(lines("more refusals not logged"), 1);
  EXPECT_EQ(noisy.Of<ev::WriteRefused>().size(), 300u);  // every refusal is still answered
  rig.GetRelay().ReportStats();
  EXPECT_NE(rig.RelayLog().back().find("refusals=301 refusals_unlogged=" + std::to_string(stats.refusalsUnlogged)),
            std::string::npos);
}

}  // namespace
}  // namespace net
