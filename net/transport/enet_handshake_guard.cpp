/*
 * Bounds how many connection requests may wait half open, per source address, per host and in
 * total. Intercept judges each arriving datagram and lists newly admitted requests in pending_;
 * Completed takes off the one its peer belongs to, while Expire and GiveWay also free the peer
 * slot. Each entry in pending_ is matched by one count in the ledger, which several guards may
 * share, so both must change together. pending_ stays in order of arrival, and the searches for
 * the oldest request rest on that.
 */
#include "net/transport/enet_handshake_guard.h"

#include <algorithm>
#include <cstring>

namespace net {
namespace {

// A connection request is the one command a datagram addressed to no peer may carry.
bool ReadConnectRequest(const ENetHost& host, std::uint32_t& connectId) {
  const std::uint8_t* data = host.receivedData;
  const std::size_t size = host.receivedDataLength;
  if (data == nullptr || size < 2) return false;
  // Peer id and flag bits share the first two bytes: 0x8FFF is the no-peer id 0xFFF plus the
  // sent-time flag, which makes the header 4 bytes instead of 2.
  const unsigned field = (static_cast<unsigned>(data[0]) << 8) | data[1];
  if ((field & ~static_cast<unsigned>(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK)) !=
      ENET_PROTOCOL_MAXIMUM_PEER_ID)
    return false;
  std::size_t offset = (field & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) != 0 ? 4 : 2;
  if (host.checksum != nullptr) offset += sizeof(enet_uint32);
  if (size < offset + sizeof(ENetProtocolConnect)) return false;
  if ((data[offset] & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT) return false;
  // The host keeps the identifier as it came, so it is compared as it came.
  std::memcpy(&connectId, data + offset + offsetof(ENetProtocolConnect, connectID), sizeof connectId);
  return true;
}

bool SameAddress(const ENetAddress& a, const ENetAddress& b) { return a.host == b.host && a.port == b.port; }

}  // namespace

// shared_ must be set before ledger_, which moves from the pointer that shared_ tests.
HandshakeGuard::HandshakeGuard(HandshakeBounds bounds, std::shared_ptr<HandshakeLedger> shared)
    : bounds_(bounds),
      shared_(shared != nullptr),
      ledger_(shared ? std::move(shared) : std::make_shared<HandshakeLedger>()) {}

HandshakeGuard::~HandshakeGuard() {
  // A shared ledger can outlive this guard and would go on counting its requests.
  for (const Request& r : pending_) ledger_->Remove(r.address.host);
}

void HandshakeGuard::Expire(ENetHost& host) {
  const std::uint32_t now = host.serviceTime;
  std::size_t i = 0;
  while (i < pending_.size() && now - pending_[i].since > bounds_.timeoutMs) ++i;
  // Runs from the back because GiveWay erases, which leaves lower indices valid.
  for (std::size_t k = i; k-- > 0;) GiveWay(host, k);
}

// True tells the host to drop the datagram, false to handle it; admitted is set only for a new
// request that was listed.
bool HandshakeGuard::Intercept(ENetHost& host, bool& admitted) {
  admitted = false;
  std::uint32_t connectId = 0;
  if (!ReadConnectRequest(host, connectId)) return false;
  const ENetAddress& from = host.receivedAddress;
  const std::uint32_t now = host.serviceTime;
  Expire(host);
  std::size_t fromSource = 0;
  std::size_t oldestOfHost = pending_.size();
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    const Request& r = pending_[i];
    if (SameAddress(r.address, from)) {
      if (r.connectId == connectId) return false;  // a resent request: the host knows it
      ++fromSource;
    }
    if (r.address.host == from.host && oldestOfHost == pending_.size()) oldestOfHost = i;
  }
  if (fromSource >= bounds_.perSource) {
    refused_.fetch_add(1, std::memory_order_relaxed);
    return true;
  }
  // A guard on a shared ledger gets its first places without asking the limits, so busy sockets
  // cannot starve it: with ownFloor 4 and total 100, it adds freely while it holds fewer than 4.
  if (shared_ && pending_.size() < std::min(bounds_.ownFloor, bounds_.total)) {
    ledger_->Add(from.host);
  } else if (!ledger_->TryAdd(from.host, bounds_.perHost, bounds_.total)) {
    // The oldest request of the host, or the oldest of all, gives way if it has waited a while.
    const bool hostFull = ledger_->OfHost(from.host) >= bounds_.perHost;
    // The victim comes from this guard's own list. If the host's requests all sit with other
    // guards, oldestOfHost equals pending_.size() and the newcomer is refused.
    const std::size_t victim = hostFull ? oldestOfHost : 0;
    if (victim >= pending_.size() || now - pending_[victim].since < bounds_.graceMs) {
      refused_.fetch_add(1, std::memory_order_relaxed);
      return true;
    }
    GiveWay(host, victim);
    if (!ledger_->TryAdd(from.host, bounds_.perHost, bounds_.total)) {  // another socket took it meanwhile
      refused_.fetch_add(1, std::memory_order_relaxed);
      return true;
    }
  }
  pending_.push_back(Request{.address = from, .connectId = connectId, .since = now});
  admitted = true;
  return false;
}

void HandshakeGuard::Forget(std::size_t index) {
  ledger_->Remove(pending_[index].address.host);
  pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(index));
}

void HandshakeGuard::Completed(const ENetPeer& peer) {
  for (std::size_t i = 0; i < pending_.size(); ++i)
    if (SameAddress(pending_[i].address, peer.address) && pending_[i].connectId == peer.connectID) {
      Forget(i);
      return;
    }
}

void HandshakeGuard::GiveWay(ENetHost& host, std::size_t index) {
  // Copied, since Forget erases the entry that the peer search below still needs.
  const Request r = pending_[index];
  Forget(index);
  refused_.fetch_add(1, std::memory_order_relaxed);
  for (std::size_t i = 0; i < host.peerCount; ++i) {
    ENetPeer& peer = host.peers[i];
    // Only a peer still in the handshake is reset; one that has connected is left alone.
    if (peer.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT && peer.connectID == r.connectId &&
        SameAddress(peer.address, r.address)) {
      enet_peer_reset(&peer);
      return;
    }
  }
}

}  // namespace net
