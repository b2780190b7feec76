/*
 * Tests the in-memory network on a simulated clock: time moves only through AdvanceTo, so seconds
 * of latency and loss pass without sleeping. Deliveries depend on the seed and the link
 * conditions, which makes a run repeatable. Events gather in vectors as each end is polled, and
 * the tests read order, loss and close reasons from them.
 */
#include "net/transport/loopback.h"

#include <gtest/gtest.h>

namespace net {
namespace {

// Lowest byte first, keeping 24 bits: 500 becomes 0xF4, 0x01, 0x00, and Number gives 500 back.
std::vector<std::uint8_t> Bytes(std::uint32_t n) {
  return {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n >> 16)};
}
// Needs at least three bytes, so it is meant for Received events only.
std::uint32_t Number(const std::vector<std::uint8_t>& b) { return b[0] | (b[1] << 8) | (b[2] << 16); }

// The network is declared first because both ends are made from it, and so it also outlives them.
struct Pair {
  LoopbackNetwork network;
  std::unique_ptr<Transport> server = network.Listen(7000);
  std::unique_ptr<Transport> client = network.CreateClient();
  PeerId toServer = kNoPeer, toClient = kNoPeer;
  std::vector<TransportEvent> serverEvents, clientEvents;

  // Conditions are set before connecting, so the handshake meets them too. If no connection comes
  // within the simulated second, toClient stays kNoPeer. Clearing the lists leaves later tests
  // with only their own traffic.
  explicit Pair(LinkConditions c, std::uint64_t seed = 1) : network(seed) {
    network.SetConditions(c);
    toServer = client->Connect("loopback", 7000);
    Run(1.0);
    for (auto& e : serverEvents)
      if (e.kind == TransportEvent::Kind::Connected) toClient = e.peer;
    serverEvents.clear();
    clientEvents.clear();
  }
  void Run(double seconds) {
    // The first step is at the current time and the end is excluded, so Run(0.002) polls at about
    // now and now + 0.001.
    for (double t = network.Now(), end = network.Now() + seconds; t < end; t += 0.001) {
      network.AdvanceTo(t);
      server->Poll(serverEvents);
      client->Poll(clientEvents);
    }
  }
};

TEST(Loopback, ReliableChannelKeepsOrderAndLosesNothingUnderBadConditions) {
  Pair p(LinkConditions{.latency = 0.03, .jitter = 0.05, .loss = 0.5, .reorder = 0.5});
  ASSERT_NE(p.toClient, kNoPeer);
  for (std::uint32_t i = 0; i < 500; ++i) ASSERT_TRUE(p.client->Send(p.toServer, Channel::Reliable, Bytes(i)));
  p.Run(1.0);
  // The exact count rules out losses and duplicates; the loop below rules out reordering.
  ASSERT_EQ(p.serverEvents.size(), 500u);
  for (std::uint32_t i = 0; i < 500; ++i) EXPECT_EQ(Number(p.serverEvents[i].data), i);
}

TEST(Loopback, UnreliableChannelLosesAndReordersAsSeeded) {
  auto run = [](std::uint64_t seed) {
    // A fresh network for each call leaves the seed as the only difference between runs.
    Pair p(LinkConditions{.latency = 0.03, .jitter = 0.02, .loss = 0.2, .reorder = 0.2}, seed);
    for (std::uint32_t i = 0; i < 1000; ++i) {
      p.client->Send(p.toServer, Channel::Unreliable, Bytes(i));
      p.Run(0.002);
    }
    // The last messages are still under way because of the latency, so they get time to land.
    p.Run(1.0);
    std::vector<std::uint32_t> got;
    for (auto& e : p.serverEvents) got.push_back(Number(e.data));
    return got;
  };
  std::vector<std::uint32_t> got = run(7);
  EXPECT_GT(got.size(), 700u);  // about 800 of 1000 arrive
  EXPECT_LT(got.size(), 900u);
  int outOfOrder = 0;
  // Counts each arrival lower than the one just before it: 1, 3, 2, 4 counts once.
  for (std::size_t i = 1; i < got.size(); ++i) outOfOrder += got[i] < got[i - 1];
  EXPECT_GT(outOfOrder, 20);
  EXPECT_EQ(run(7), got);  // the same seed gives the same deliveries
  EXPECT_NE(run(8), got);
}

TEST(Loopback, DisconnectArrivesAfterEarlierMessagesAndFullListenerRefuses) {
  LoopbackNetwork network;
  network.SetConditions({.latency = 0.01});
  auto server = network.Listen(7000, 1);
  auto a = network.CreateClient(), b = network.CreateClient();
  PeerId pa = a->Connect("x", 7000);
  PeerId pb = b->Connect("x", 7000);
  PeerId nowhere = a->Connect("x", 7001);
  std::vector<TransportEvent> se, ae, be;
  auto run = [&] {
    // 100 steps of 0.001 make 0.1 simulated seconds, ten times the latency, enough for a
    // connection's round trip.
    for (int i = 0; i < 100; ++i) {
      network.AdvanceTo(network.Now() + 0.001);
      server->Poll(se);
      a->Poll(ae);
      if (b) b->Poll(be);
    }
  };
  run();
  ASSERT_EQ(se.size(), 1u);
  ASSERT_EQ(ae.size(), 2u);
  EXPECT_EQ(ae[0].kind, TransportEvent::Kind::Connected);
  EXPECT_EQ(ae[0].peer, pa);
  EXPECT_EQ(ae[1].kind, TransportEvent::Kind::Disconnected);  // nobody listens on 7001
  EXPECT_EQ(ae[1].peer, nowhere);
  ASSERT_EQ(be.size(), 1u);
  EXPECT_EQ(be[0].kind, TransportEvent::Kind::Disconnected);  // the only slot is taken
  EXPECT_EQ(be[0].peer, pb);
  se.clear();
  a->Send(pa, Channel::Reliable, Bytes(1));
  a->Disconnect(pa, CloseReason::Flooding);
  // The id is dead for the sender at once, though the message queued before the close must still
  // arrive.
  EXPECT_FALSE(a->Send(pa, Channel::Reliable, Bytes(2)));
  run();
  ASSERT_EQ(se.size(), 2u);
  EXPECT_EQ(se[0].kind, TransportEvent::Kind::Received);
  EXPECT_EQ(se[1].kind, TransportEvent::Kind::Disconnected);
  EXPECT_EQ(se[1].reason, CloseReason::Flooding);  // the closer's reason reaches the far side
  // Destroying a transport disconnects its peers.
  PeerId again = b->Connect("x", 7000);
  // The listener has one slot, so b gets in now only because a's close released it.
  run();
  ASSERT_EQ(be.back().kind, TransportEvent::Kind::Connected);
  EXPECT_EQ(be.back().peer, again);
  se.clear();
  b.reset();
  run();
  ASSERT_EQ(se.size(), 1u);
  EXPECT_EQ(se[0].kind, TransportEvent::Kind::Disconnected);
  // Destruction gives no reason, so the far side sees None.
  EXPECT_EQ(se[0].reason, CloseReason::None);
}

}  // namespace
}  // namespace net
