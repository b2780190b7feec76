#pragma once
// UDP through ENet: channel 0 reliable and ordered, channel 1 unreliable and sequenced (an
// older datagram than one already delivered on that channel is dropped).
#include <cstdint>
#include <memory>
#include <string>

#include "net/transport/transport.h"

namespace net {

class HandshakeLedger;

struct EnetOptions {
  std::string bindHost = "127.0.0.1";  // for a listening transport
  std::string sourceHost{};  // for a connecting one: the local address it sends from (empty: any)
  std::uint16_t port = 0;  // 0 with listen: any free port (read back with LocalPort)
  bool listen = false;
  // Several listening transports (one per worker thread) may bind the same port: the kernel
  // spreads incoming clients over them by address, and a client stays with its socket.
  bool sharePort = false;
  std::size_t maxPeers = 1;  // peer slots; connection attempts beyond are refused
  std::size_t maxPacketBytes = 65536;  // larger packets are dropped by the transport itself
  std::uint32_t peerTimeoutMs = 0;  // 0: ENet's own default
  // Half-open handshakes of a listening transport (a connection request answered, its
  // acknowledgement not come yet): a source address (host and port) may have this many, one
  // host this many, and all of them together this many; each expires after the time-out.
  // Beyond a source's share a request is dropped; beyond a host's share or the total the
  // oldest one gives way (once it has waited a quarter of a second), so a newcomer always finds
  // a slot during a flood, while a burst of honest requests is only slowed.
  std::size_t maxPendingPerSource = 4;
  std::size_t maxPendingPerHost = 1024;
  std::size_t maxPending = 1024;  // at most a quarter of the peer slots, or a source's share
  std::uint32_t pendingTimeoutMs = 2000;
  // Counts the half-open handshakes of a host and of all together with the other transports
  // given the same ledger (the sockets of one shared port), so that the bounds hold across them.
  std::shared_ptr<HandshakeLedger> sharedHandshakes = nullptr;
  // ENet lowers the share of unreliable datagrams it sends a peer whose round trips grow and
  // drops the rest. A relay under load stretches every round trip it serves and would drop
  // samples it has already paid for; off, every unreliable datagram given is sent.
  bool throttleUnreliable = true;
  // The socket's receive and send buffers (0: ENet's own); the kernel's limits may grant less.
  std::size_t socketBufferBytes = 0;
};

class EnetTransport final : public Transport {
 public:
  // Throws std::runtime_error when the socket cannot be opened or bound.
  explicit EnetTransport(const EnetOptions& options);
  ~EnetTransport() override;

  PeerId Connect(std::string_view host, std::uint16_t port) override;
  void Poll(std::vector<TransportEvent>& events) override;
  void PollEach(const TransportVisitor& visit) override;
  bool Send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) override;
  std::size_t SendToEach(std::span<const PeerId> peers, Channel channel, std::span<const std::uint8_t> bytes) override;
  void Disconnect(PeerId peer, CloseReason reason) override;
  void Flush() override;
  std::uint16_t LocalPort() const override { return localPort_; }

  // Waits up to `timeoutMs` for traffic, then polls like Poll (or like PollEach).
  void Wait(std::vector<TransportEvent>& events, std::uint32_t timeoutMs);
  void WaitEach(const TransportVisitor& visit, std::uint32_t timeoutMs);
  // Blocks until a datagram is waiting or `timeoutMs` pass, without taking it.
  void WaitForTraffic(std::uint32_t timeoutMs);
  std::size_t QueuedBytes(PeerId peer) const override;
  std::string PeerAddress(PeerId peer) const override;

  std::size_t ConnectedPeers() const;
  // Services the socket until every peer closed with Disconnect has been answered, or
  // `timeoutMs` pass, so that what was queued for them and their goodbye reach them.
  void FinishClosing(std::uint32_t timeoutMs);
  // Half-open handshakes now, and connection requests dropped or given way so far (the second
  // from any thread).
  std::size_t PendingHandshakes() const;
  std::uint64_t HandshakesRefused() const;
  // The UDP socket's descriptor, for waiting on many transports at once (readable: traffic).
  int SocketHandle() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  std::uint16_t localPort_ = 0;
};

}  // namespace net
