#include <gtest/gtest.h>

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
  EXPECT_EQ(JoinedTransport::PartOf(a), 0);
  EXPECT_EQ(JoinedTransport::PartOf(b), 1);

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
}

}  // namespace
}  // namespace net
