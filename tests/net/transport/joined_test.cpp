#include <gtest/gtest.h>

#include <algorithm>

#include "net/transport/joined_transport.h"
#include "net/transport/loopback.h"

namespace net {
namespace {

// Two networks (say UDP and WebSocket), each with a listener and one client, served as one.
struct TwoDoors {
  LoopbackNetwork udp{1}, web{2};
  std::unique_ptr<Transport> udpDoor = udp.Listen(1), webDoor = web.Listen(2);
  std::unique_ptr<Transport> udpClient = udp.CreateClient(), webClient = web.CreateClient();
  JoinedTransport joined{*udpDoor, *webDoor};
  std::vector<TransportEvent> events, udpGot, webGot;

  void Run() {
    for (double t = 0.001; t < 0.05; t += 0.001) {
      udp.AdvanceTo(udp.Now() + 0.001);
      web.AdvanceTo(web.Now() + 0.001);
      joined.Poll(events);
      udpClient->Poll(udpGot);
      webClient->Poll(webGot);
    }
  }
  PeerId ConnectedFrom(std::size_t i) const { return events.at(i).peer; }
};

TEST(JoinedTransport, KeepsEachPartsPeersApartBothWays) {
  TwoDoors d;
  const PeerId toUdp = d.udpClient->Connect("loopback", 1);
  const PeerId toWeb = d.webClient->Connect("loopback", 2);
  d.Run();
  ASSERT_EQ(d.events.size(), 2u);
  const PeerId a = d.ConnectedFrom(0), b = d.ConnectedFrom(1);
  // The inner numbers of both parts start alike; the joined ones must not collide.
  EXPECT_NE(a, b);
  EXPECT_NE(a, kNoPeer);
  EXPECT_EQ(d.joined.PartOf(a), 0);
  EXPECT_EQ(d.joined.PartOf(b), 1);

  d.events.clear();
  const std::vector<std::uint8_t> hello{1, 2, 3};
  ASSERT_TRUE(d.udpClient->Send(toUdp, Channel::Reliable, hello));
  ASSERT_TRUE(d.webClient->Send(toWeb, Channel::Unreliable, std::vector<std::uint8_t>{9}));
  d.Run();
  ASSERT_EQ(d.events.size(), 2u);
  EXPECT_EQ(d.events[0].peer, a);
  EXPECT_EQ(d.events[0].data, hello);
  EXPECT_EQ(d.events[1].peer, b);
  EXPECT_EQ(d.events[1].channel, Channel::Unreliable);

  // Sends, to one peer or several, reach the right client only.
  const PeerId both[] = {a, b};
  EXPECT_EQ(d.joined.SendToEach(both, Channel::Reliable, std::vector<std::uint8_t>{7}), 2u);
  EXPECT_TRUE(d.joined.Send(b, Channel::Reliable, std::vector<std::uint8_t>{8}));
  EXPECT_FALSE(d.joined.Send(kNoPeer, Channel::Reliable, std::vector<std::uint8_t>{8}));
  d.udpGot.clear();
  d.webGot.clear();
  d.Run();
  std::vector<std::uint8_t> udpBytes, webBytes;
  for (const auto& e : d.udpGot)
    if (e.kind == TransportEvent::Kind::Received) udpBytes.push_back(e.data.at(0));
  for (const auto& e : d.webGot)
    if (e.kind == TransportEvent::Kind::Received) webBytes.push_back(e.data.at(0));
  EXPECT_EQ(udpBytes, std::vector<std::uint8_t>{7});
  EXPECT_EQ(webBytes, (std::vector<std::uint8_t>{7, 8}));

  // Closing one part's peer leaves the other's.
  d.joined.Disconnect(b, CloseReason::Flooding);
  d.webGot.clear();
  d.udpGot.clear();
  d.Run();
  ASSERT_FALSE(d.webGot.empty());
  EXPECT_EQ(d.webGot.back().kind, TransportEvent::Kind::Disconnected);
  EXPECT_EQ(d.webGot.back().reason, CloseReason::Flooding);
  EXPECT_TRUE(d.udpGot.empty());
  EXPECT_TRUE(d.joined.Send(a, Channel::Reliable, hello));
  EXPECT_FALSE(d.joined.Send(b, Channel::Reliable, hello));
  EXPECT_EQ(d.joined.PartOf(b), -1);
}

// A part whose peers are named by whatever numbers a test gives (a UDP socket's carry a slot's
// generation in their upper bits), recording what is sent to whom.
struct NumberedPart final : Transport {
  std::vector<TransportEvent> waiting;
  std::vector<std::pair<PeerId, std::uint8_t>> sent;
  std::vector<PeerId> closed;
  PeerId Connect(std::string_view, std::uint16_t) override { return kNoPeer; }
  void Poll(std::vector<TransportEvent>& events) override {
    for (auto& e : waiting) events.push_back(std::move(e));
    waiting.clear();
  }
  bool Send(PeerId peer, Channel, std::span<const std::uint8_t> bytes) override {
    sent.emplace_back(peer, bytes[0]);
    return true;
  }
  void Disconnect(PeerId peer, CloseReason) override { closed.push_back(peer); }
  void Arrive(TransportEvent::Kind kind, PeerId peer) {
    TransportEvent e;
    e.kind = kind;
    e.peer = peer;
    waiting.push_back(std::move(e));
  }
};

TEST(JoinedTransport, JoinedNumbersStayBelowTheHighBitWhateverTheInnerOnesAre) {
  NumberedPart udp, web;
  JoinedTransport joined{udp, web};
  // Inner numbers up to the 31st bit, and the same number on both parts.
  const PeerId inner[] = {0x7FFF0001u, 0x40000002u, 1u};
  for (PeerId p : inner) udp.Arrive(TransportEvent::Kind::Connected, p);
  web.Arrive(TransportEvent::Kind::Connected, 1u);
  std::vector<TransportEvent> events;
  joined.Poll(events);
  ASSERT_EQ(events.size(), 4u);
  std::vector<PeerId> ids;
  for (const TransportEvent& e : events) {
    EXPECT_EQ(e.peer & 0x80000000u, 0u) << std::hex << e.peer;
    EXPECT_NE(e.peer, kNoPeer);
    EXPECT_TRUE(std::find(ids.begin(), ids.end(), e.peer) == ids.end()) << "a joined number given twice";
    ids.push_back(e.peer);
  }
  // Each joined number reaches its own part's peer, one by one and several at once.
  for (std::uint8_t i = 0; i < 4; ++i) EXPECT_TRUE(joined.Send(ids[i], Channel::Reliable, std::vector{i}));
  EXPECT_EQ(joined.SendToEach(ids, Channel::Reliable, std::vector<std::uint8_t>{9}), 4u);
  EXPECT_EQ(udp.sent, (std::vector<std::pair<PeerId, std::uint8_t>>{
                          {inner[0], 0}, {inner[1], 1}, {inner[2], 2}, {inner[0], 9}, {inner[1], 9}, {inner[2], 9}}));
  EXPECT_EQ(web.sent, (std::vector<std::pair<PeerId, std::uint8_t>>{{1u, 3}, {1u, 9}}));

  // A peer gone is gone: its traffic after the end names nobody, and its number is free again.
  udp.Arrive(TransportEvent::Kind::Disconnected, inner[0]);
  udp.Arrive(TransportEvent::Kind::Received, inner[0]);
  events.clear();
  joined.Poll(events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].peer, ids[0]);
  EXPECT_FALSE(joined.Send(ids[0], Channel::Reliable, std::vector<std::uint8_t>{1}));
  joined.Disconnect(ids[3], CloseReason::Flooding);
  EXPECT_EQ(web.closed, std::vector<PeerId>{1u});
  EXPECT_EQ(joined.PartOf(ids[3]), -1);
}

}  // namespace
}  // namespace net
