#pragma once
// Two listening transports seen as one, so that one relay serves both (UDP and WebSocket). The
// peers of each keep their own numbers inside; the joined numbers are handed out here as peers
// connect, and stay below the high bit, which the relay's workers keep for clients of other
// workers' sockets (the inner numbers may use all 31 bits below it). Poll takes what each has,
// the first's first.
#include <cstdint>
#include <unordered_map>

#include "net/transport/transport.h"

namespace net {

class JoinedTransport final : public Transport {
 public:
  // Both must outlive it.
  JoinedTransport(Transport& first, Transport& second) : parts_{&first, &second} {}

  PeerId Connect(std::string_view host, std::uint16_t port) override;
  void Poll(std::vector<TransportEvent>& events) override;
  void PollEach(const TransportVisitor& visit) override;
  bool Send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) override;
  // Each part gets its own peers in one call, so it may still share one buffer between them.
  std::size_t SendToEach(std::span<const PeerId> peers, Channel channel, std::span<const std::uint8_t> bytes) override;
  void Disconnect(PeerId peer, CloseReason reason) override;
  void Flush() override;
  std::size_t QueuedBytes(PeerId peer) const override;
  std::string PeerAddress(PeerId peer) const override;
  std::uint16_t LocalPort() const override { return parts_[0]->LocalPort(); }

  // The part (0 or 1) of a joined peer, -1 for one it does not know.
  int PartOf(PeerId joined) const;
  static constexpr PeerId kLastJoined = 0x7FFFFFFFu;

 private:
  struct Inner {
    int part = 0;
    PeerId peer = kNoPeer;
  };
  static std::uint64_t Key(int part, PeerId inner) { return (std::uint64_t(part) << 32) | inner; }
  // The joined number of a part's peer: its own, or a new one when `add` (else kNoPeer).
  PeerId Joined(int part, PeerId inner, bool add);
  // Maps one event of `part` in place; false when it names no joined peer (a peer's number is
  // free again once its end is reported).
  bool Map(int part, PeerId& peer, TransportEvent::Kind kind);
  void Forget(PeerId joined);
  const Inner* Find(PeerId joined) const;

  Transport* parts_[2];
  std::unordered_map<PeerId, Inner> inner_;  // by joined number
  std::unordered_map<std::uint64_t, PeerId> joined_;  // by part and inner number
  PeerId next_ = 1;
  std::vector<PeerId> scratch_[2];
};

}  // namespace net
