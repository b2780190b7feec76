#include "net/transport/enet_transport.h"

#include <enet/enet.h>

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace net {

struct EnetTransport::Impl {
  ENetHost* host = nullptr;
  EnetOptions options;
  PeerId nextPeer = 1;
  std::unordered_map<PeerId, ENetPeer*> peers;
  // Peers closed by us: ENet still reports their disconnect, which is not passed on.
  std::unordered_map<ENetPeer*, bool> closing;

  static PeerId IdOf(const ENetPeer* peer) {
    return static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(peer->data));
  }
  PeerId Adopt(ENetPeer* peer) {
    const PeerId id = nextPeer++;
    peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
    peers[id] = peer;
    if (options.peerTimeoutMs > 0) enet_peer_timeout(peer, 0, options.peerTimeoutMs / 2, options.peerTimeoutMs);
    return id;
  }
  void Translate(const ENetEvent& e, std::vector<TransportEvent>& out) {
    switch (e.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        PeerId id = IdOf(e.peer);
        if (id == kNoPeer) id = Adopt(e.peer);  // an incoming connection
        TransportEvent ev;
        ev.kind = TransportEvent::Kind::Connected;
        ev.peer = id;
        out.push_back(std::move(ev));
        break;
      }
      case ENET_EVENT_TYPE_RECEIVE: {
        const PeerId id = IdOf(e.peer);
        if (id != kNoPeer && peers.count(id)) {
          TransportEvent ev;
          ev.kind = TransportEvent::Kind::Received;
          ev.peer = id;
          ev.channel = e.channelID == 0 ? Channel::Reliable : Channel::Unreliable;
          ev.data.assign(e.packet->data, e.packet->data + e.packet->dataLength);
          out.push_back(std::move(ev));
        }
        enet_packet_destroy(e.packet);
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        const PeerId id = IdOf(e.peer);
        e.peer->data = nullptr;
        if (closing.erase(e.peer) == 0 && id != kNoPeer && peers.count(id)) {
          TransportEvent ev;
          ev.kind = TransportEvent::Kind::Disconnected;
          ev.peer = id;
          out.push_back(std::move(ev));
        }
        peers.erase(id);
        break;
      }
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }
};

EnetTransport::EnetTransport(const EnetOptions& options) : impl_(std::make_unique<Impl>()) {
  impl_->options = options;
  if (enet_initialize() != 0) throw std::runtime_error("ENet could not start");
  ENetAddress address{};
  ENetAddress* bind = nullptr;
  if (options.listen) {
    if (enet_address_set_host_ip(&address, options.bindHost.c_str()) != 0 &&
        enet_address_set_host(&address, options.bindHost.c_str()) != 0)
      throw std::runtime_error("cannot resolve " + options.bindHost);
    address.port = options.port;
    bind = &address;
  }
  const std::size_t peers = std::clamp<std::size_t>(options.maxPeers, 1, ENET_PROTOCOL_MAXIMUM_PEER_ID);
  impl_->host = enet_host_create(bind, peers, kChannelCount, 0, 0);
  if (impl_->host == nullptr)
    throw std::runtime_error("cannot open UDP socket on " + options.bindHost + ":" + std::to_string(options.port));
  impl_->host->maximumPacketSize = options.maxPacketBytes;
  impl_->host->maximumWaitingData = options.maxPacketBytes * 8;
  ENetAddress bound{};
  if (enet_socket_get_address(impl_->host->socket, &bound) == 0) localPort_ = bound.port;
}

EnetTransport::~EnetTransport() {
  if (impl_->host != nullptr) {
    for (auto& [id, peer] : impl_->peers) enet_peer_disconnect_now(peer, 0);
    enet_host_flush(impl_->host);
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
  ENetPeer* peer = enet_host_connect(impl_->host, &address, kChannelCount, 0);
  if (peer == nullptr) return kNoPeer;
  return impl_->Adopt(peer);
}

void EnetTransport::Poll(std::vector<TransportEvent>& events) { Wait(events, 0); }

void EnetTransport::Wait(std::vector<TransportEvent>& events, std::uint32_t timeoutMs) {
  ENetEvent e;
  int r = enet_host_service(impl_->host, &e, timeoutMs);
  while (r > 0) {
    impl_->Translate(e, events);
    r = enet_host_check_events(impl_->host, &e);
  }
}

bool EnetTransport::Send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) {
  auto it = impl_->peers.find(peer);
  if (it == impl_->peers.end() || it->second->state != ENET_PEER_STATE_CONNECTED) return false;
  const bool reliable = channel == Channel::Reliable;
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
  if (packet == nullptr) return false;
  if (enet_peer_send(it->second, reliable ? 0 : 1, packet) != 0) {
    enet_packet_destroy(packet);
    return false;
  }
  return true;
}

void EnetTransport::Disconnect(PeerId peer) {
  auto it = impl_->peers.find(peer);
  if (it == impl_->peers.end()) return;
  ENetPeer* p = it->second;
  impl_->peers.erase(it);
  if (p->state == ENET_PEER_STATE_CONNECTED) {
    impl_->closing[p] = true;
    enet_peer_disconnect_later(p, 0);
  } else {
    p->data = nullptr;
    enet_peer_reset(p);
  }
}

void EnetTransport::WaitForTraffic(std::uint32_t timeoutMs) {
  enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE | ENET_SOCKET_WAIT_INTERRUPT;
  enet_socket_wait(impl_->host->socket, &condition, timeoutMs);
}

void EnetTransport::Flush() { enet_host_flush(impl_->host); }

std::size_t EnetTransport::ConnectedPeers() const { return impl_->peers.size(); }

}  // namespace net
