#include "net/transport/enet_transport.h"

#include <enet/enet.h>
#include <sys/socket.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "net/transport/enet_handshake_guard.h"

namespace net {

namespace {
// How long a transport being destroyed waits for its closing peers: a few round trips on any
// network a game is played on, and nothing on loopback, where they finish at once.
constexpr std::uint32_t kCloseLingerMs = 100;
// Free peer slots a listening host keeps above its highest one in use (see Impl::Trim).
constexpr std::size_t kSpareSlots = 32;
}  // namespace

// A peer id names an ENet peer slot and the generation of its use: the low 16 bits are the
// slot index plus one, the next 15 bits count the slot's uses, so a stale id finds nothing. The
// high bit stays clear for the ids a relay worker gives clients served for another worker.
// This is not the engine's SlotMap: the slots are ENet's own peers (indexed by ENet, not
// acquired here), the id is packed into one 32-bit wire-facing PeerId, and the transport sits
// below the engine in the layer table.
struct EnetTransport::Impl {
  struct Slot {
    ENetPeer* peer = nullptr;  // null when the id of this slot is not in use
    std::uint16_t generation = 0;
    bool closing = false;  // closed by us: ENet's later disconnect is not passed on
    CloseReason closingReason = CloseReason::None;  // sent with the disconnect when it finally goes
  };
  ENetHost* host = nullptr;
  EnetOptions options;
  std::vector<Slot> slots;
  std::size_t connected = 0;
  std::size_t allocatedPeers = 0;  // the host's peer slots; it walks only the first peerCount
  std::optional<HandshakeGuard> guard;  // of a listening transport

  // The host has no field for its owner but the compressor's context, which is only used with
  // a compressor's functions set (none here): it carries the transport to the interceptor.
  static int ENET_CALLBACK Intercept(ENetHost* host, ENetEvent* /*event*/) {
    auto* self = static_cast<Impl*>(host->compressor.context);
    if (self == nullptr || !self->guard) return 0;
    bool request = false;
    if (self->guard->Intercept(*host, request)) return 1;
    if (request) self->MakeRoomForRequest();
    return 0;
  }

  // Every service and flush of a host walks its peer slots [0, peerCount), used or not, and a
  // new connection takes the lowest free slot; slots above the highest one in use are all free.
  // So a listening host walks only up to a few spare slots above its highest one in use, and a
  // connection request that finds no free slot there widens the walk first: the cost of a walk
  // follows the connections, not the slots allocated for the most there may be.
  void Trim() {
    std::size_t top = host->peerCount;
    while (top > 0 && host->peers[top - 1].state == ENET_PEER_STATE_DISCONNECTED) --top;
    host->peerCount = std::min(allocatedPeers, top + kSpareSlots);
  }
  void MakeRoomForRequest() {
    for (std::size_t i = 0; i < host->peerCount; ++i)
      if (host->peers[i].state == ENET_PEER_STATE_DISCONNECTED) return;
    host->peerCount = std::min(allocatedPeers, host->peerCount + kSpareSlots);
  }

  static PeerId IdOf(const ENetPeer* peer) { return static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(peer->data)); }
  std::size_t IndexOf(const ENetPeer* peer) const { return static_cast<std::size_t>(peer - host->peers); }
  ENetPeer* Find(PeerId id) const {
    const std::size_t index = (id & 0xFFFFu) - 1;
    if (index >= slots.size()) return nullptr;
    const Slot& s = slots[index];
    return s.peer != nullptr && s.generation == (id >> 16) ? s.peer : nullptr;
  }
  PeerId Adopt(ENetPeer* peer) {
    Slot& s = slots[IndexOf(peer)];
    s.generation = static_cast<std::uint16_t>(s.generation >= 0x7FFF ? 1 : s.generation + 1);
    s.peer = peer;
    s.closing = false;
    ++connected;
    const PeerId id = (static_cast<PeerId>(s.generation) << 16) | static_cast<PeerId>(IndexOf(peer) + 1);
    peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
    if (options.peerTimeoutMs > 0) enet_peer_timeout(peer, 0, options.peerTimeoutMs / 2, options.peerTimeoutMs);
    if (!options.throttleUnreliable) {
      // Set here only (not sent to the far side): the throttle stays at its top.
      peer->packetThrottleDeceleration = 0;
      peer->packetThrottle = ENET_PEER_PACKET_THROTTLE_SCALE;
    }
    return id;
  }
  void Release(ENetPeer* peer) {
    Slot& s = slots[IndexOf(peer)];
    if (s.peer != nullptr) --connected;
    s.peer = nullptr;
  }
  void Visit(const ENetEvent& e, const TransportVisitor& visit) {
    switch (e.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        PeerId id = IdOf(e.peer);
        if (id == kNoPeer) {  // an incoming connection
          id = Adopt(e.peer);
          if (guard) guard->Completed(*e.peer);
        }
        visit(TransportEventView{
            .kind = TransportEvent::Kind::Connected, .peer = id, .channel = Channel::Reliable, .data = {}});
        break;
      }
      case ENET_EVENT_TYPE_RECEIVE: {
        const PeerId id = IdOf(e.peer);
        if (id != kNoPeer && Find(id) == e.peer)
          visit(TransportEventView{.kind = TransportEvent::Kind::Received,
                                   .peer = id,
                                   .channel = e.channelID == 0 ? Channel::Reliable : Channel::Unreliable,
                                   .data = std::span<const std::uint8_t>(e.packet->data, e.packet->dataLength)});
        enet_packet_destroy(e.packet);
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        const PeerId id = IdOf(e.peer);
        e.peer->data = nullptr;
        Slot& s = slots[IndexOf(e.peer)];
        const bool ours = s.closing;
        s.closing = false;
        const bool known = id != kNoPeer && Find(id) == e.peer;
        Release(e.peer);
        if (!ours && known)
          visit(TransportEventView{.kind = TransportEvent::Kind::Disconnected,
                                   .peer = id,
                                   .channel = Channel::Reliable,
                                   .data = {},
                                   .reason = CloseReasonFromWord(e.data)});
        break;
      }
      case ENET_EVENT_TYPE_NONE: break;
    }
  }
};

EnetTransport::EnetTransport(const EnetOptions& options) : impl_(std::make_unique<Impl>()) {
  impl_->options = options;
  if (enet_initialize() != 0) throw std::runtime_error("ENet could not start");
  ENetAddress address{};
  ENetAddress* bind = nullptr;
  const std::string& local = options.listen ? options.bindHost : options.sourceHost;
  if (options.listen || !local.empty()) {
    if (enet_address_set_host_ip(&address, local.c_str()) != 0 && enet_address_set_host(&address, local.c_str()) != 0)
      throw std::runtime_error("cannot resolve " + local);
    address.port = options.listen ? options.port : 0;
    bind = &address;
  }
  const std::size_t peers = std::clamp<std::size_t>(options.maxPeers, 1, ENET_PROTOCOL_MAXIMUM_PEER_ID);
  // A shared port is bound here, after the option that lets the socket share it.
  impl_->host = enet_host_create(options.sharePort ? nullptr : bind, peers, kChannelCount, 0, 0);
  const auto cannotOpen = [&] {
    return std::runtime_error("cannot open UDP socket on " + local + ":" + std::to_string(options.port));
  };
  if (impl_->host == nullptr) throw cannotOpen();
  if (options.sharePort && bind != nullptr) {
    const int on = 1;
    if (setsockopt(impl_->host->socket, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0 ||
        enet_socket_bind(impl_->host->socket, bind) != 0 ||
        enet_socket_get_address(impl_->host->socket, &impl_->host->address) != 0) {
      enet_host_destroy(impl_->host);
      impl_->host = nullptr;
      throw cannotOpen();
    }
  }
  impl_->allocatedPeers = impl_->host->peerCount;
  impl_->slots.resize(impl_->host->peerCount);
  if (options.socketBufferBytes > 0) {
    // What the kernel's limits allow of it (it may grant less, never fails the transport).
    const int bytes = static_cast<int>(std::min<std::size_t>(options.socketBufferBytes, 1u << 30));
    setsockopt(impl_->host->socket, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    setsockopt(impl_->host->socket, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
  }
  impl_->host->maximumPacketSize = options.maxPacketBytes;
  impl_->host->maximumWaitingData = options.maxPacketBytes * 8;
  if (options.listen) {
    // Half-open handshakes hold at most a quarter of the slots (a source's share on a small host).
    const std::size_t perSource = std::max<std::size_t>(1, options.maxPendingPerSource);
    impl_->guard.emplace(HandshakeBounds{.perSource = perSource,
                                         .perHost = std::max<std::size_t>(1, options.maxPendingPerHost),
                                         .total = std::clamp<std::size_t>(
                                             options.maxPending, 1, std::max(perSource, impl_->host->peerCount / 4)),
                                         .timeoutMs = options.pendingTimeoutMs},
                         options.sharedHandshakes);
    impl_->host->compressor =
        ENetCompressor{.context = impl_.get(), .compress = nullptr, .decompress = nullptr, .destroy = nullptr};
    impl_->host->intercept = &Impl::Intercept;
    impl_->Trim();
  }
  ENetAddress bound{};
  if (enet_socket_get_address(impl_->host->socket, &bound) == 0) localPort_ = bound.port;
}

// Peers closed with Disconnect get a moment to finish (what was queued for them, then their
// goodbye); every peer still on the wire after it is told goodbye at once, since without it the
// far side would keep it until its time-out.
EnetTransport::~EnetTransport() {
  if (impl_->host != nullptr) {
    FinishClosing(kCloseLingerMs);
    impl_->host->peerCount = impl_->allocatedPeers;
    enet_host_flush(impl_->host);
    for (std::size_t i = 0; i < impl_->host->peerCount; ++i) {
      ENetPeer* p = &impl_->host->peers[i];
      if (p->state == ENET_PEER_STATE_DISCONNECTED || p->state == ENET_PEER_STATE_ZOMBIE) continue;
      const Impl::Slot& s = impl_->slots[i];
      enet_peer_disconnect_now(p, WordOf(s.closing ? s.closingReason : CloseReason::None));
    }
    enet_host_destroy(impl_->host);
  }
  enet_deinitialize();
}

PeerId EnetTransport::Connect(std::string_view host, std::uint16_t port) {
  ENetAddress address{};
  std::string name(host);
  if (enet_address_set_host_ip(&address, name.c_str()) != 0 && enet_address_set_host(&address, name.c_str()) != 0)
    return kNoPeer;
  address.port = port;
  impl_->host->peerCount = impl_->allocatedPeers;  // an outgoing connection takes any free slot
  ENetPeer* peer = enet_host_connect(impl_->host, &address, kChannelCount, 0);
  if (peer == nullptr) return kNoPeer;
  return impl_->Adopt(peer);
}

void EnetTransport::Poll(std::vector<TransportEvent>& events) { Wait(events, 0); }

void EnetTransport::PollEach(const TransportVisitor& visit) { WaitEach(visit, 0); }

void EnetTransport::Wait(std::vector<TransportEvent>& events, std::uint32_t timeoutMs) {
  WaitEach(
      [&](const TransportEventView& e) {
        TransportEvent copy;
        copy.kind = e.kind;
        copy.peer = e.peer;
        copy.channel = e.channel;
        copy.data.assign(e.data.begin(), e.data.end());
        copy.reason = e.reason;
        events.push_back(std::move(copy));
      },
      timeoutMs);
}

// One receive pass (ENet reads up to 256 datagrams in it), then every event it produced.
void EnetTransport::WaitEach(const TransportVisitor& visit, std::uint32_t timeoutMs) {
  if (impl_->guard) {
    impl_->guard->Expire(*impl_->host);
    impl_->Trim();
  }
  ENetEvent e;
  int r = enet_host_service(impl_->host, &e, timeoutMs);
  while (r > 0) {
    impl_->Visit(e, visit);
    r = enet_host_check_events(impl_->host, &e);
  }
}

bool EnetTransport::Send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) {
  return SendToEach(std::span<const PeerId>(&peer, 1), channel, bytes) == 1;
}

std::size_t EnetTransport::SendToEach(std::span<const PeerId> peers, Channel channel,
                                      std::span<const std::uint8_t> bytes) {
  const bool reliable = channel == Channel::Reliable;
  ENetPacket* packet = nullptr;
  std::size_t sent = 0;
  for (PeerId id : peers) {
    ENetPeer* p = impl_->Find(id);
    if (p == nullptr || p->state != ENET_PEER_STATE_CONNECTED) continue;
    // One packet for every recipient: ENet counts its references and frees it after the last.
    if (packet == nullptr)
      packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (packet == nullptr) break;
    if (enet_peer_send(p, reliable ? 0 : 1, packet) == 0) ++sent;
  }
  if (packet != nullptr && packet->referenceCount == 0) enet_packet_destroy(packet);
  return sent;
}

void EnetTransport::Disconnect(PeerId peer, CloseReason reason) {
  ENetPeer* p = impl_->Find(peer);
  if (p == nullptr) return;
  impl_->Release(p);
  if (p->state == ENET_PEER_STATE_CONNECTED) {
    Impl::Slot& s = impl_->slots[impl_->IndexOf(p)];
    s.closing = true;
    s.closingReason = reason;
    enet_peer_disconnect_later(p, WordOf(reason));
  } else {
    // Still connecting: nothing queued is worth waiting for, but the far side may know us already.
    p->data = nullptr;
    enet_peer_disconnect_now(p, WordOf(reason));
  }
}

void EnetTransport::WaitForTraffic(std::uint32_t timeoutMs) {
  enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE | ENET_SOCKET_WAIT_INTERRUPT;
  enet_socket_wait(impl_->host->socket, &condition, timeoutMs);
}

void EnetTransport::Flush() { enet_host_flush(impl_->host); }

std::size_t EnetTransport::ConnectedPeers() const { return impl_->connected; }

void EnetTransport::FinishClosing(std::uint32_t timeoutMs) {
  const auto closing = [this] {
    for (std::size_t i = 0; i < impl_->host->peerCount; ++i) {
      const ENetPeer& p = impl_->host->peers[i];
      if (impl_->slots[i].closing && p.state != ENET_PEER_STATE_DISCONNECTED && p.state != ENET_PEER_STATE_ZOMBIE)
        return true;
    }
    return false;
  };
  // Events of peers closed here are not passed on; anything else arriving now is dropped.
  const enet_uint32 end = enet_time_get() + timeoutMs;
  ENetEvent e;
  while (closing() && static_cast<std::int32_t>(end - enet_time_get()) > 0) {
    if (enet_host_service(impl_->host, &e, 1) > 0) impl_->Visit(e, [](const TransportEventView&) {});
  }
}

std::size_t EnetTransport::PendingHandshakes() const { return impl_->guard ? impl_->guard->Pending() : 0; }
std::uint64_t EnetTransport::HandshakesRefused() const { return impl_->guard ? impl_->guard->Refused() : 0; }

std::size_t EnetTransport::QueuedBytes(PeerId peer) const {
  const ENetPeer* p = impl_->Find(peer);
  if (p == nullptr) return 0;
  std::size_t bytes = 0;
  auto add = [&](const ENetList& list) {
    for (const ENetListNode* node = list.sentinel.next; node != &list.sentinel; node = node->next) {
      const auto* command = reinterpret_cast<const ENetOutgoingCommand*>(node);
      if (command->packet != nullptr && command->command.header.channelID == 0) bytes += command->fragmentLength;
    }
  };
  add(p->outgoingCommands);
  add(p->sentReliableCommands);
  return bytes;
}

std::string EnetTransport::PeerAddress(PeerId peer) const {
  const ENetPeer* p = impl_->Find(peer);
  if (p == nullptr) return {};
  char ip[64] = {};
  if (enet_address_get_host_ip(&p->address, ip, sizeof ip) != 0) return {};
  return std::string(ip) + ":" + std::to_string(p->address.port);
}

int EnetTransport::SocketHandle() const { return static_cast<int>(impl_->host->socket); }

}  // namespace net
