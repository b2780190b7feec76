// A listening transport walks only the peer slots near those in use: connections arriving in a
// burst beyond its spare slots, and a high slot kept while the low ones empty and fill again,
// must all keep working both ways.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>

#include "net/transport/enet_transport.h"

namespace net {
namespace {

struct Far {
  std::unique_ptr<EnetTransport> transport = std::make_unique<EnetTransport>(EnetOptions{});
  PeerId toServer = kNoPeer;
  std::vector<TransportEvent> events;
  std::size_t Count(TransportEvent::Kind kind) const {
    std::size_t n = 0;
    for (const TransportEvent& e : events) n += e.kind == kind ? 1 : 0;
    return n;
  }
};

class EnetSlots : public ::testing::Test {
 protected:
  EnetTransport server{EnetOptions{.bindHost = "127.0.0.1", .port = 0, .listen = true, .maxPeers = 4095}};
  std::vector<TransportEvent> serverEvents;
  std::set<PeerId> onServer, heardOnServer;

  // Services everything until `done` holds or three seconds pass.
  template <class Done>
  bool Pump(std::vector<Far>& fars, Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end) {
      server.Poll(serverEvents);
      for (const TransportEvent& e : serverEvents) {
        if (e.kind == TransportEvent::Kind::Connected) onServer.insert(e.peer);
        if (e.kind == TransportEvent::Kind::Disconnected) onServer.erase(e.peer);
        if (e.kind == TransportEvent::Kind::Received) heardOnServer.insert(e.peer);
      }
      serverEvents.clear();
      for (Far& f : fars) f.transport->Poll(f.events);
      if (done()) return true;
    }
    return false;
  }
  // Every far end connects at once: their requests reach the server in one burst.
  bool ConnectAll(std::vector<Far>& fars) {
    for (Far& f : fars) {
      f.toServer = f.transport->Connect("127.0.0.1", server.LocalPort());
      f.transport->Flush();
    }
    const std::size_t before = onServer.size();
    return Pump(fars, [&] {
      for (const Far& f : fars)
        if (f.Count(TransportEvent::Kind::Connected) != 1) return false;
      return onServer.size() == before + fars.size();
    });
  }
  // A datagram each way on every link: each far end hears the server and the server each.
  bool EveryLinkCarries(std::vector<Far>& fars) {
    const std::vector<std::uint8_t> hello = {7};
    for (Far& f : fars) {
      f.events.clear();
      f.transport->Send(f.toServer, Channel::Reliable, hello);
      f.transport->Flush();
    }
    heardOnServer.clear();
    bool sent = false;
    return Pump(fars, [&] {
      if (!sent && heardOnServer.size() == fars.size()) {
        const std::vector<PeerId> all(heardOnServer.begin(), heardOnServer.end());
        sent = server.SendToEach(all, Channel::Reliable, hello) == all.size();
        server.Flush();
      }
      if (!sent) return false;
      for (const Far& f : fars)
        if (f.Count(TransportEvent::Kind::Received) != 1) return false;
      return true;
    });
  }
};

TEST_F(EnetSlots, ABurstBeyondTheSpareSlotsAndChurnBelowAHighSlotKeepEveryLinkWorking) {
  std::vector<Far> first(150);
  ASSERT_TRUE(ConnectAll(first));
  EXPECT_EQ(onServer.size(), 150u);
  EXPECT_EQ(server.ConnectedPeers(), 150u);
  ASSERT_TRUE(EveryLinkCarries(first));

  // The first 100 leave (low slots); the last 50 stay in the high ones; 100 new ones come.
  for (std::size_t i = 0; i < 100; ++i) first[i].transport.reset();
  std::vector<Far> stayed(std::make_move_iterator(first.begin() + 100), std::make_move_iterator(first.end()));
  ASSERT_TRUE(Pump(stayed, [&] { return onServer.size() == 50; }));
  std::vector<Far> second(100);
  ASSERT_TRUE(ConnectAll(second));
  EXPECT_EQ(onServer.size(), 150u);
  for (Far& f : second) stayed.push_back(std::move(f));
  EXPECT_TRUE(EveryLinkCarries(stayed));
}

}  // namespace
}  // namespace net
