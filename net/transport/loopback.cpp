/*
 * Carries messages between endpoints in one process through a shared store of links, listeners and
 * one time-ordered inbox per endpoint. Connect makes a link whose side 0 is the caller and side 1
 * the listener; Send works out a delivery time and queues the event for the far side, and Poll
 * hands over what the virtual clock has reached. Endpoints share ownership of the store, so they
 * may outlive the LoopbackNetwork that made them. Nothing here takes a lock, so the endpoints of
 * one network must not be used from several threads at once.
 */
#include "net/transport/loopback.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace net {
namespace {

// SplitMix64: the state moves by a fixed step and the output is mixed from it, so the same seed
// and the same calls repeat a run's losses and delays.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Keeps the upper 53 bits, as many as a double holds exactly, and scales them to [0, 1). As 1 is
  // never reached, a loss of 1.0 drops each unreliable message.
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

 private:
  std::uint64_t state_;
};

class LoopbackEndpoint;

}  // namespace

struct LoopbackNetwork::Impl {
  explicit Impl(std::uint64_t seed) : rng(seed) {}

  struct Side {
    std::uint32_t endpoint = 0;
    PeerId peer = kNoPeer;
    double lastReliable = 0;  // delivery time of the last reliable message towards this side
    std::size_t unread = 0;  // bytes sent reliably towards this side that it has not polled
  };
  struct Link {
    Side side[2];
    bool open[2] = {true, true};  // whether each side still knows the link
  };
  struct Pending {
    std::uint32_t link;
    int toSide;
    TransportEvent event;
  };

  double now = 0;
  Rng rng;
  LinkConditions conditions;
  std::uint64_t unreliableSent = 0, unreliableLost = 0;
  // Breaks ties between equal delivery times, so messages due at the same moment keep the order
  // they were queued in.
  std::uint64_t nextSeq = 1;
  std::uint32_t nextEndpoint = 1, nextLink = 1;
  std::unordered_map<std::uint32_t, LoopbackEndpoint*> endpoints;
  // A later Listen on the same port replaces the entry, so a dying endpoint removes it only while
  // it still holds that endpoint's id.
  std::map<std::uint16_t, std::uint32_t> listeners;
  std::unordered_map<std::uint32_t, Link> links;
  // Per endpoint: pending deliveries ordered by (time, sequence).
  std::unordered_map<std::uint32_t, std::multimap<std::pair<double, std::uint64_t>, Pending>> inbox;

  Link* FindLink(std::uint32_t id) {
    auto it = links.find(id);
    return it == links.end() ? nullptr : &it->second;
  }
  // Needs an existing link, as at() throws otherwise. The event gets the receiver's number for the
  // peer, because each endpoint numbers its peers on its own.
  void Queue(std::uint32_t linkId, int toSide, double at, TransportEvent event) {
    Link& link = links.at(linkId);
    event.peer = link.side[toSide].peer;
    inbox[link.side[toSide].endpoint].emplace(std::make_pair(at, nextSeq++), Pending{linkId, toSide, std::move(event)});
  }
  // Never earlier than the last reliable delivery to that side, so a drop in latency cannot
  // reorder the channel. Sent at 1.00 with latency 0.10, a message is due at 1.10; one sent at
  // 1.01 after latency fell to 0.02 is due at 1.10 too, not 1.03, and its sequence number puts it
  // second.
  double ReliableTime(Link& link, int toSide) {
    double at = std::max(now + conditions.latency, link.side[toSide].lastReliable);
    link.side[toSide].lastReliable = at;
    return at;
  }
  // The far side learns that the link is gone once everything sent before has arrived.
  void CloseFrom(std::uint32_t linkId, int fromSide, CloseReason reason) {
    auto it = links.find(linkId);
    if (it == links.end()) return;
    Link& link = it->second;
    link.open[fromSide] = false;
    const int to = 1 - fromSide;
    // The link has to stay until the far side polls its Disconnected event; if that side closed
    // earlier, the link can go now.
    if (link.open[to]) {
      TransportEvent ev;
      ev.kind = TransportEvent::Kind::Disconnected;
      ev.reason = reason;
      Queue(linkId, to, ReliableTime(link, to), std::move(ev));
    } else {
      links.erase(it);
    }
  }
};

namespace {

class LoopbackEndpoint final : public Transport {
 public:
  LoopbackEndpoint(std::shared_ptr<LoopbackNetwork::Impl> net, std::uint16_t port, std::size_t maxPeers)
      : net_(std::move(net)), port_(port), maxPeers_(maxPeers) {
    id_ = net_->nextEndpoint++;
    net_->endpoints[id_] = this;
    if (port_ != 0) net_->listeners[port_] = id_;
  }

  ~LoopbackEndpoint() override {
    // Gone without a goodbye: the far side learns of it with no reason.
    for (auto& [peer, link] : peers_) net_->CloseFrom(link.id, link.side, CloseReason::None);
    net_->endpoints.erase(id_);
    net_->inbox.erase(id_);
    if (port_ != 0) {
      auto it = net_->listeners.find(port_);
      if (it != net_->listeners.end() && it->second == id_) net_->listeners.erase(it);
    }
  }

  PeerId Connect(std::string_view /*host*/, std::uint16_t port) override {
    auto& n = *net_;
    const std::uint32_t linkId = n.nextLink++;
    LoopbackNetwork::Impl::Link link;
    link.side[0].endpoint = id_;
    link.side[0].peer = nextPeer_++;
    auto listener = n.listeners.find(port);
    LoopbackEndpoint* far = listener == n.listeners.end() ? nullptr : n.endpoints.at(listener->second);
    if (far == nullptr || far->peers_.size() >= far->maxPeers_) {
      // Nobody answers: the attempt fails after a round trip.
      link.open[1] = false;
      // Side 1 is closed from the start, so polling the failure also removes the link. With a
      // latency of 0.05 the event is due at now + 0.10.
      n.links[linkId] = link;
      TransportEvent ev;
      ev.kind = TransportEvent::Kind::Disconnected;
      n.Queue(linkId, 0, n.now + 2 * n.conditions.latency, std::move(ev));
      peers_[link.side[0].peer] = {linkId, 0};
      return link.side[0].peer;
    }
    link.side[1].endpoint = far->id_;
    link.side[1].peer = far->nextPeer_++;
    n.links[linkId] = link;
    peers_[link.side[0].peer] = {linkId, 0};
    far->peers_[link.side[1].peer] = {linkId, 1};
    // ReliableTime must change the link kept in the map, not the local one that was copied into
    // it.
    auto& stored = n.links[linkId];
    TransportEvent toFar;
    toFar.kind = TransportEvent::Kind::Connected;
    n.Queue(linkId, 1, n.ReliableTime(stored, 1), std::move(toFar));
    TransportEvent toNear;
    toNear.kind = TransportEvent::Kind::Connected;
    // Holds back reliable messages from the far side until the caller's own Connected event. With
    // latency 0.05 and a connect at 0, a reply sent at 0.05 is due at 0.10 like that event, and
    // follows it by sequence number.
    stored.side[0].lastReliable = n.now + 2 * n.conditions.latency;
    n.Queue(linkId, 0, stored.side[0].lastReliable, std::move(toNear));
    return link.side[0].peer;
  }

  void Poll(std::vector<TransportEvent>& events) override {
    auto& n = *net_;
    auto box = n.inbox.find(id_);
    if (box == n.inbox.end()) return;
    auto& queue = box->second;
    while (!queue.empty() && queue.begin()->first.first <= n.now) {
      LoopbackNetwork::Impl::Pending p = std::move(queue.begin()->second);
      queue.erase(queue.begin());
      LoopbackNetwork::Impl::Link* link = n.FindLink(p.link);
      if (link == nullptr || !link->open[p.toSide]) continue;  // closed on this side
      if (p.event.kind == TransportEvent::Kind::Received && p.event.channel == Channel::Reliable)
        link->side[p.toSide].unread -= p.event.data.size();
      if (p.event.kind == TransportEvent::Kind::Disconnected) {
        link->open[p.toSide] = false;
        peers_.erase(p.event.peer);
        if (!link->open[1 - p.toSide]) n.links.erase(p.link);
      }
      events.push_back(std::move(p.event));
    }
  }

  bool Send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) override {
    auto& n = *net_;
    auto it = peers_.find(peer);
    if (it == peers_.end()) return false;
    LoopbackNetwork::Impl::Link* link = n.FindLink(it->second.id);
    if (link == nullptr || !link->open[it->second.side]) return false;
    const int to = 1 - it->second.side;
    if (!link->open[to]) return true;  // the far side is gone; the message is lost
    TransportEvent ev;
    ev.kind = TransportEvent::Kind::Received;
    ev.channel = channel;
    ev.data.assign(bytes.begin(), bytes.end());
    double at;
    if (channel == Channel::Reliable) {
      at = n.ReliableTime(*link, to);
      // Counted on the receiving side until Poll takes the message; QueuedBytes reads the same
      // counter from the sender's end.
      link->side[to].unread += bytes.size();
    } else {
      ++n.unreliableSent;
      const LinkConditions& c = n.conditions;
      // A condition of zero draws no number, so switching one on shifts the random sequence for
      // the messages after it.
      if (c.loss > 0 && n.rng.Unit() < c.loss) {
        ++n.unreliableLost;
        return true;
      }
      at = n.now + c.latency + (c.jitter > 0 ? n.rng.Unit() * c.jitter : 0.0);
      // With latency 0.05, no jitter and a reorderDelay of 0.05, a message held back at 1.00 is
      // due at 1.10, and one sent normally at 1.02 overtakes it at 1.07.
      if (c.reorder > 0 && n.rng.Unit() < c.reorder) at += c.reorderDelay;
    }
    n.Queue(it->second.id, to, at, std::move(ev));
    return true;
  }

  // Events still queued for this side stay in the inbox; Poll drops them, since the link is by
  // then gone or closed on this side.
  void Disconnect(PeerId peer, CloseReason reason) override {
    auto it = peers_.find(peer);
    if (it == peers_.end()) return;
    net_->CloseFrom(it->second.id, it->second.side, reason);
    peers_.erase(it);
  }

  std::uint16_t LocalPort() const override { return port_; }

  std::size_t QueuedBytes(PeerId peer) const override {
    auto it = peers_.find(peer);
    if (it == peers_.end()) return 0;
    const LoopbackNetwork::Impl::Link* link = net_->FindLink(it->second.id);
    return link == nullptr ? 0 : link->side[1 - it->second.side].unread;
  }

  std::string PeerAddress(PeerId peer) const override {
    auto it = peers_.find(peer);
    if (it == peers_.end()) return {};
    // Each link has an address of its own, as a client socket of its own would.
    return "loopback:" + std::to_string(it->second.id);
  }

 private:
  struct LinkRef {
    std::uint32_t id;
    int side;
  };
  std::shared_ptr<LoopbackNetwork::Impl> net_;
  std::uint32_t id_ = 0;
  std::uint16_t port_;
  std::size_t maxPeers_;
  PeerId nextPeer_ = 1;
  std::unordered_map<PeerId, LinkRef> peers_;
};

}  // namespace

LoopbackNetwork::LoopbackNetwork(std::uint64_t seed) : impl_(std::make_shared<Impl>(seed)) {}
LoopbackNetwork::~LoopbackNetwork() = default;

std::unique_ptr<Transport> LoopbackNetwork::Listen(std::uint16_t port, std::size_t maxPeers) {
  return std::make_unique<LoopbackEndpoint>(impl_, port, maxPeers);
}
// Port 0 keeps the client out of the listeners, so nobody can connect to it.
std::unique_ptr<Transport> LoopbackNetwork::CreateClient() { return std::make_unique<LoopbackEndpoint>(impl_, 0, 1); }

void LoopbackNetwork::SetConditions(const LinkConditions& conditions) { impl_->conditions = conditions; }
const LinkConditions& LoopbackNetwork::Conditions() const { return impl_->conditions; }
// The clock never runs backwards: at 2.0, a call with 1.5 leaves it at 2.0.
void LoopbackNetwork::AdvanceTo(double seconds) { impl_->now = std::max(impl_->now, seconds); }
double LoopbackNetwork::Now() const { return impl_->now; }
std::size_t LoopbackNetwork::UnreadReliableBytes() const {
  std::size_t bytes = 0;
  for (const auto& [id, link] : impl_->links) bytes += link.side[0].unread + link.side[1].unread;
  return bytes;
}
std::uint64_t LoopbackNetwork::UnreliableSent() const { return impl_->unreliableSent; }
std::uint64_t LoopbackNetwork::UnreliableLost() const { return impl_->unreliableLost; }

}  // namespace net
