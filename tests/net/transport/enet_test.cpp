#include <gtest/gtest.h>

#include <chrono>

#include "net/transport/enet_transport.h"

namespace net {
namespace {

// Services both ends until `done` holds or two seconds pass.
template <class Done>
bool Pump(EnetTransport& a, EnetTransport& b, std::vector<TransportEvent>& ae, std::vector<TransportEvent>& be,
          Done done) {
  // The deadline turns a lost event into a failed assertion rather than a hang. The condition is
  // checked after both ends were serviced, so even one that already holds costs a round.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < end) {
    a.Wait(ae, 1);
    b.Wait(be, 1);
    if (done()) return true;
  }
  return false;
}

TEST(Enet, ConnectsOnAFreePortAndCarriesBothChannels) {
  EnetTransport server(EnetOptions{.bindHost = "127.0.0.1", .port = 0, .listen = true, .maxPeers = 4});
  // Port 0 lets the system pick a free port, so clients can learn it only from LocalPort.
  ASSERT_NE(server.LocalPort(), 0);
  EnetTransport client(EnetOptions{});
  std::vector<TransportEvent> se, ce;
  PeerId toServer = client.Connect("127.0.0.1", server.LocalPort());
  // The id comes back before the link is up; the Connected event is what confirms it.
  ASSERT_NE(toServer, kNoPeer);
  ASSERT_TRUE(Pump(server, client, se, ce, [&] { return !se.empty() && !ce.empty(); }));
  EXPECT_EQ(ce[0].kind, TransportEvent::Kind::Connected);
  ASSERT_EQ(se[0].kind, TransportEvent::Kind::Connected);
  // The server has its own id for this link, and it can be learnt only from the event.
  const PeerId toClient = se[0].peer;
  se.clear();
  const std::vector<std::uint8_t> reliable = {1, 2, 3}, unreliable = {4, 5};
  ASSERT_TRUE(client.Send(toServer, Channel::Reliable, reliable));
  ASSERT_TRUE(client.Send(toServer, Channel::Unreliable, unreliable));
  client.Flush();
  // Both messages were queued before a single Flush, and the checks below expect them in sending
  // order, each still marked with its channel.
  ASSERT_TRUE(Pump(server, client, se, ce, [&] { return se.size() >= 2; }));
  EXPECT_EQ(se[0].channel, Channel::Reliable);
  EXPECT_EQ(se[0].data, reliable);
  EXPECT_EQ(se[1].channel, Channel::Unreliable);
  EXPECT_EQ(se[1].data, unreliable);
  // A graceful close from the server reaches the client as a disconnect, with its reason.
  ce.clear();
  server.Disconnect(toClient, CloseReason::RelayClosing);
  ASSERT_TRUE(Pump(server, client, se, ce, [&] { return !ce.empty(); }));
  EXPECT_EQ(ce[0].kind, TransportEvent::Kind::Disconnected);
  EXPECT_EQ(ce[0].reason, CloseReason::RelayClosing);
  // Once the close has been reported, the id is dead and Send refuses it.
  EXPECT_FALSE(client.Send(toServer, Channel::Reliable, reliable));
}

TEST(Enet, OneSendReachesManyPeersAndStaleIdsReachNobody) {
  EnetTransport server(EnetOptions{.bindHost = "127.0.0.1", .port = 0, .listen = true, .maxPeers = 2});
  EnetTransport c1(EnetOptions{}), c2(EnetOptions{});
  std::vector<TransportEvent> se, e1, e2;
  c1.Connect("127.0.0.1", server.LocalPort());
  c2.Connect("127.0.0.1", server.LocalPort());
  // Pump services two ends only, so the third is serviced inside the condition; without that c2
  // would never finish connecting.
  ASSERT_TRUE(Pump(server, c1, se, e1, [&] {
    c2.Wait(e2, 1);
    return se.size() == 2 && !e1.empty() && !e2.empty();
  }));
  const std::vector<PeerId> both = {se[0].peer, se[1].peer};
  ASSERT_NE(both[0], both[1]);
  const std::vector<std::uint8_t> bytes = {9, 8, 7};
  EXPECT_EQ(server.SendToEach(both, Channel::Unreliable, bytes), 2u);
  server.Flush();
  // Both lists still hold their Connected events, which would satisfy the next condition before
  // any data came.
  e1.clear();
  e2.clear();
  ASSERT_TRUE(Pump(server, c1, se, e1, [&] {
    c2.Wait(e2, 1);
    return !e1.empty() && !e2.empty();
  }));
  for (const auto* events : {&e1, &e2}) {
    EXPECT_EQ((*events)[0].channel, Channel::Unreliable);
    EXPECT_EQ((*events)[0].data, bytes);
  }
  // The first peer goes; a newcomer takes its slot, but the old id must not reach it.
  server.Disconnect(both[0], CloseReason::ClientLeft);
  EnetTransport c3(EnetOptions{});
  std::vector<TransportEvent> e3;
  se.clear();
  c3.Connect("127.0.0.1", server.LocalPort());
  // With maxPeers at 2, c3 gets in only once the closed peer's slot is free; ENet repeats its
  // connect request until then. The newcomer's event is read from the back, whatever came before
  // it.
  ASSERT_TRUE(Pump(server, c3, se, e3, [&] {
    c1.Wait(e1, 1);
    return !se.empty() && !e3.empty();
  }));
  ASSERT_EQ(se.back().kind, TransportEvent::Kind::Connected);
  EXPECT_NE(se.back().peer, both[0]);
  EXPECT_FALSE(server.Send(both[0], Channel::Reliable, bytes));
  // Of the two ids one is stale, so the count is 1: a dead id is skipped without stopping delivery
  // to the rest.
  EXPECT_EQ(server.SendToEach(both, Channel::Reliable, bytes), 1u);
  EXPECT_TRUE(server.Send(se.back().peer, Channel::Reliable, bytes));
}

// A client closes and goes at once (as a client that connects anew does with its old transport):
// the close still waiting for what was queued must not die with the socket, or the server keeps
// the peer until its time-out.
TEST(Enet, ATransportDestroyedWhileClosingStillSaysGoodbyeWithItsReason) {
  EnetTransport server(EnetOptions{.bindHost = "127.0.0.1", .port = 0, .listen = true, .maxPeers = 2});
  auto client = std::make_unique<EnetTransport>(EnetOptions{});
  std::vector<TransportEvent> se, ce;
  const PeerId toServer = client->Connect("127.0.0.1", server.LocalPort());
  ASSERT_TRUE(Pump(server, *client, se, ce, [&] { return !se.empty() && !ce.empty(); }));
  se.clear();
  const std::vector<std::uint8_t> last = {7, 7};
  ASSERT_TRUE(client->Send(toServer, Channel::Reliable, last));  // queued: the close must wait for it
  client->Disconnect(toServer, CloseReason::ClientLeft);
  // Nobody services the client after this, so the queued bytes and the close have to leave during
  // destruction.
  client.reset();
  const auto start = std::chrono::steady_clock::now();
  bool gone = false;
  while (!gone && std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
    server.Wait(se, 1);
    // The list grows across rounds and may also hold the last message, so it is searched for the
    // disconnect rather than judged by its size.
    for (const TransportEvent& e : se) gone = gone || e.kind == TransportEvent::Kind::Disconnected;
  }
  ASSERT_TRUE(gone) << "the server still holds the peer";
  EXPECT_EQ(server.ConnectedPeers(), 0u);
  EXPECT_EQ(se.back().kind, TransportEvent::Kind::Disconnected);
  EXPECT_EQ(se.back().reason, CloseReason::ClientLeft);
}

TEST(Enet, RefusesBadAddressesAndPortsInUse) {
  EnetTransport server(EnetOptions{.bindHost = "127.0.0.1", .port = 0, .listen = true, .maxPeers = 1});
  // The server above still holds the port, so binding it again must throw from the constructor.
  EXPECT_THROW(EnetTransport(EnetOptions{.bindHost = "127.0.0.1", .port = server.LocalPort(), .listen = true}),
               std::runtime_error);
  EnetTransport client(EnetOptions{});
  // A name that cannot be resolved is reported through the returned id, with no exception; the
  // .invalid ending is reserved never to resolve.
  EXPECT_EQ(client.Connect("no such host name.invalid", 1), kNoPeer);
}

}  // namespace
}  // namespace net
