#pragma once
// Two listening transports seen as one, so that one relay serves both (UDP and WebSocket): the
// peers of each keep their own numbers inside, told apart by the lowest bit of the joined
// number. Poll takes what each has, the first's first.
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

  // The joined number of part `part`'s (0 or 1) peer, and back.
  static PeerId Join(int part, PeerId inner) {
    return inner == kNoPeer ? kNoPeer : (inner << 1) | static_cast<PeerId>(part);
  }
  static int PartOf(PeerId joined) { return static_cast<int>(joined & 1); }
  static PeerId InnerOf(PeerId joined) { return joined >> 1; }

 private:
  Transport* parts_[2];
  std::vector<PeerId> scratch_[2];
};

}  // namespace net
