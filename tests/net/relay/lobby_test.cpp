// Lobby, populations, joining, players and the master client, through three or more clients.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "net/testing/loopback_rig.h"

namespace net {
namespace {

using testing::LoopbackRig;

RoomOptions Options(int maxPlayers, Table props = {}, std::vector<std::string> lobbyKeys = {}) {
  RoomOptions o;
  o.maxPlayers = maxPlayers;
  o.properties = std::move(props);
  o.lobbyKeys = std::move(lobbyKeys);
  return o;
}

TEST(Lobby, ListsOpenVisibleRoomsWithLobbyKeysOnlyAndSeparatesVersions) {
  LoopbackRig rig;
  auto& a = rig.AddClientInRoom(
      "A", "Dust", Options(8, Table{{"MapName", "Dust"}, {"GameMode", "TDM"}, {"Secret", 1}}, {"MapName", "GameMode"}));
  RoomOptions hidden = Options(4);
  hidden.visible = false;
  rig.AddClientInRoom("B", "Hidden", hidden);
  auto& other = rig.AddConnectedClient("Old", "v0.9");
  other->JoinOrCreate("Dust", Options(2));
  ASSERT_TRUE(rig.RunUntil([&] { return other->InRoom(); }));
  auto& watcher = rig.AddConnectedClient("W");
  rig.Run(1.5);  // lobby updates go out at most once a second

  ASSERT_EQ(watcher->Rooms().size(), 1u);
  const RoomInfo& dust = watcher->Rooms()[0];
  EXPECT_EQ(dust.name, "Dust");
  EXPECT_EQ(dust.players, 1);
  EXPECT_EQ(dust.maxPlayers, 8);
  EXPECT_EQ(dust.properties, (Table{{"MapName", "Dust"}, {"GameMode", "TDM"}}));  // no "Secret"
  EXPECT_EQ(watcher->PlayersOnline(), 3);  // A, B and the watcher; not the other version's client
  EXPECT_EQ(watcher->RoomsOnline(), 2);
  // The other version's "Dust" is a room of its own.
  EXPECT_EQ(other.Room().players.size(), 1u);
  EXPECT_EQ(a.Room().players.size(), 1u);
  ASSERT_EQ(other->Rooms().size(), 0u);  // in a room: no lobby updates
}

TEST(Rooms, JoinOrCreateRaceEndsInOneRoomAndFullRoomRefuses) {
  LoopbackRig rig;
  auto& a = rig.AddConnectedClient("A");
  auto& b = rig.AddConnectedClient("B");
  auto& c = rig.AddConnectedClient("C");
  a->JoinOrCreate("Arena", Options(2));
  b->JoinOrCreate("Arena", Options(2));  // same step: both ask before either knows of the room
  c->JoinOrCreate("Arena", Options(2));
  rig.Run(0.5);
  ASSERT_TRUE(a->InRoom());
  ASSERT_TRUE(b->InRoom());
  EXPECT_FALSE(c->InRoom());
  EXPECT_TRUE(a.Of<ev::JoinedRoom>()[0].created);
  EXPECT_FALSE(b.Of<ev::JoinedRoom>()[0].created);
  EXPECT_EQ(a->LocalActor(), 1);
  EXPECT_EQ(b->LocalActor(), 2);
  auto failed = c.Of<ev::JoinFailed>();
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].code, JoinError::Full);
  EXPECT_EQ(failed[0].reason, "room is full");
  EXPECT_TRUE(rig.RelayLogged("room \"Arena\" created"));
}

TEST(Rooms, ClosedRoomRefusesAndEmptyRoomCloses) {
  LoopbackRig rig;
  RoomOptions closed = Options(4);
  closed.open = false;
  auto& creator = rig.AddClientInRoom("Creator", "Shut", closed);  // its creator is let in
  auto& a = rig.AddConnectedClient("A");
  a->JoinOrCreate("Shut", closed);
  rig.Run(0.2);
  ASSERT_FALSE(a->InRoom());
  EXPECT_EQ(a.Of<ev::JoinFailed>().at(0).code, JoinError::Closed);
  creator->Leave();
  rig.Run(0.2);

  auto& b = rig.AddClientInRoom("B", "Temp");
  EXPECT_EQ(rig.GetRelay().Stats().rooms, 1u);
  b->Leave();
  rig.Run(0.2);
  EXPECT_FALSE(b->InRoom());
  EXPECT_EQ(b.Of<ev::LeftRoom>().size(), 1u);
  EXPECT_EQ(rig.GetRelay().Stats().rooms, 0u);
  EXPECT_TRUE(rig.RelayLogged("room \"Temp\" closed"));
}

TEST(Rooms, ActorsAreNeverReusedAndMasterPassesToTheEarliestRemaining) {
  LoopbackRig rig;
  auto& a = rig.AddClientInRoom("A", "R");
  auto& b = rig.AddClientInRoom("B", "R");
  auto& c = rig.AddClientInRoom("C", "R");
  EXPECT_TRUE(a->IsMaster());
  EXPECT_EQ(c.Of<ev::PlayerJoined>().size(), 0u);  // the players already there come with the join
  ASSERT_EQ(c.Room().players.size(), 3u);
  EXPECT_EQ(c.PlayerOf(1).name, "A");
  EXPECT_EQ(a.Of<ev::PlayerJoined>().size(), 2u);

  a->Leave();
  rig.Run(0.2);
  for (auto* peer : {&b, &c}) {
    auto switched = (*peer).Of<ev::MasterSwitched>();
    ASSERT_EQ(switched.size(), 1u);
    EXPECT_EQ(switched[0].actor, 2);
    auto left = (*peer).Of<ev::PlayerLeft>();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].name, "A");
  }
  EXPECT_TRUE(b->IsMaster());
  EXPECT_FALSE(c->IsMaster());
  auto& d = rig.AddClientInRoom("D", "R");
  EXPECT_EQ(d->LocalActor(), 4);  // 1 is not given again
}

TEST(Connection, RoundTripAndClockFollowTheRelay) {
  LoopbackRig rig;
  rig.Network().SetConditions({.latency = 0.05});
  rig.Run(3.0);  // the relay's clock is ahead of a client that starts late
  auto& a = rig.AddConnectedClient("A");
  rig.Run(3.0);
  EXPECT_NEAR(a->RoundTripMs(), 110, 15);  // 100 on the wire, plus up to a tick at each end
  EXPECT_NEAR(a->ServerTime(), rig.GetRelay().Now(), 0.03);
  EXPECT_EQ(a->State(), ConnectionState::Connected);
  a->Disconnect();
  EXPECT_EQ(a->State(), ConnectionState::Disconnecting);
  rig.Step();
  EXPECT_EQ(a->State(), ConnectionState::Disconnected);
  EXPECT_EQ(a.Of<ev::Disconnected>().at(0).cause, "disconnected by the client");
  EXPECT_EQ(a.Of<ev::Disconnected>().at(0).reason, CloseReason::ClientLeft);
  rig.Run(0.5);
  EXPECT_EQ(rig.GetRelay().Stats().connections, 0u);
  EXPECT_TRUE(rig.RelayLogged("closed by the peer (the client left)"));
}

TEST(Connection, TheServiceClockStartsWhereNoPeerTakesItForMissing) {
  LoopbackRig rig;
  auto& a = rig.AddConnectedClient("A");  // in the relay's first moments
  EXPECT_GE(rig.GetRelay().Now(), kServiceClockStart);
  EXPECT_GE(a->ServerTime(), kServiceClockStart);
  EXPECT_LT(a->ServerTime(), kServiceClockStart + 1);
  // The game reads it as a float of seconds: the step there stays well under a millisecond.
  const float read = static_cast<float>(a->ServerTime());
  EXPECT_LT(std::nextafter(read, 1e9f) - read, 0.001f);
}

TEST(Connection, ARelayShuttingDownTellsEveryClientWhy) {
  LoopbackRig rig;
  auto& inRoom = rig.AddClientInRoom("A", "R");
  auto& inLobby = rig.AddConnectedClient("B");
  rig.GetRelay().Shutdown();
  rig.Run(0.2);
  for (testing::CoreClient* c : {&inRoom, &inLobby}) {
    ASSERT_EQ(c->Of<ev::Disconnected>().size(), 1u);
    EXPECT_EQ(c->Of<ev::Disconnected>()[0].reason, CloseReason::RelayClosing);
    EXPECT_NE(c->Of<ev::Disconnected>()[0].cause.find("shutting down"), std::string::npos);
    EXPECT_EQ((*c)->State(), ConnectionState::Disconnected);
  }
  EXPECT_EQ(inRoom.Of<ev::LeftRoom>().size(), 1u);
  EXPECT_EQ(rig.GetRelay().Stats().connections, 0u);
}

TEST(Connection, ARelayThatFallsSilentIsATimeOut) {
  LoopbackRig rig;
  auto& a = rig.AddClientInRoom("A", "R");
  rig.HaltRelay();
  rig.Run(a->Settings().timeout + 1);
  ASSERT_EQ(a.Of<ev::Disconnected>().size(), 1u);
  EXPECT_EQ(a.Of<ev::Disconnected>()[0].reason, CloseReason::Timeout);
  EXPECT_FALSE(a->InRoom());
}

// A transport that cannot open its socket throws from the factory: the attempt fails with a
// code, instead of the exception leaving the frame.
TEST(Connection, ATransportThatCannotStartFailsTheConnectionWithACode) {
  LoopbackRig rig;
  int attempts = 0;
  testing::CoreClient& a = rig.AddClient();
  a->SetTransports([&]() -> std::unique_ptr<Transport> {
    if (++attempts == 1) throw std::runtime_error("cannot open UDP socket");
    return nullptr;
  });
  for (int attempt = 1; attempt <= 2; ++attempt) {
    ASSERT_TRUE(a->Connect(rig.Settings())) << attempt;
    rig.Run(0.1);
    ASSERT_EQ(a.Of<ev::ConnectionFailed>().size(), static_cast<std::size_t>(attempt));
    EXPECT_EQ(a.Of<ev::ConnectionFailed>().back().reason, CloseReason::TransportFailed);
    EXPECT_EQ(a->State(), ConnectionState::Disconnected);
  }
  EXPECT_NE(a.Of<ev::ConnectionFailed>()[0].cause.find("cannot open UDP socket"), std::string::npos);
  // With a working transport again, the same client connects.
  a->SetTransports(rig.Transports());
  ASSERT_TRUE(a->Connect(rig.Settings()));
  EXPECT_TRUE(rig.RunUntil([&] { return a->IsConnected(); }));
}

TEST(Connection, FailsWithACauseWhenNobodyListens) {
  LoopbackRig rig;
  auto& a = rig.AddClient();
  ClientSettings s = rig.Settings();
  s.port = 1;
  ASSERT_TRUE(a->Connect(s));
  EXPECT_EQ(a->State(), ConnectionState::Initialising);
  rig.Run(0.5);
  EXPECT_EQ(a->State(), ConnectionState::Disconnected);
  ASSERT_EQ(a.Of<ev::ConnectionFailed>().size(), 1u);
  EXPECT_FALSE(a.Of<ev::ConnectionFailed>()[0].cause.empty());
  EXPECT_EQ(a.Of<ev::ConnectionFailed>()[0].reason, CloseReason::Refused);
}

}  // namespace
}  // namespace net
