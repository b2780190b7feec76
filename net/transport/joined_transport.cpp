#include "net/transport/joined_transport.h"

namespace net {

PeerId JoinedTransport::Connect(std::string_view host, std::uint16_t port) {
  return Join(0, parts_[0]->Connect(host, port));
}

void JoinedTransport::Poll(std::vector<TransportEvent>& events) {
  for (int part = 0; part < 2; ++part) {
    const std::size_t from = events.size();
    parts_[part]->Poll(events);
    for (std::size_t i = from; i < events.size(); ++i) events[i].peer = Join(part, events[i].peer);
  }
}

void JoinedTransport::PollEach(const TransportVisitor& visit) {
  for (int part = 0; part < 2; ++part) {
    parts_[part]->PollEach([&](const TransportEventView& e) {
      TransportEventView joined = e;
      joined.peer = Join(part, e.peer);
      visit(joined);
    });
  }
}

bool JoinedTransport::Send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) {
  return peer != kNoPeer && parts_[PartOf(peer)]->Send(InnerOf(peer), channel, bytes);
}

std::size_t JoinedTransport::SendToEach(std::span<const PeerId> peers, Channel channel,
                                        std::span<const std::uint8_t> bytes) {
  scratch_[0].clear();
  scratch_[1].clear();
  for (PeerId peer : peers)
    if (peer != kNoPeer) scratch_[PartOf(peer)].push_back(InnerOf(peer));
  std::size_t sent = 0;
  for (int part = 0; part < 2; ++part)
    if (!scratch_[part].empty()) sent += parts_[part]->SendToEach(scratch_[part], channel, bytes);
  return sent;
}

void JoinedTransport::Disconnect(PeerId peer, CloseReason reason) {
  if (peer != kNoPeer) parts_[PartOf(peer)]->Disconnect(InnerOf(peer), reason);
}

void JoinedTransport::Flush() {
  parts_[0]->Flush();
  parts_[1]->Flush();
}

std::size_t JoinedTransport::QueuedBytes(PeerId peer) const {
  return peer == kNoPeer ? 0 : parts_[PartOf(peer)]->QueuedBytes(InnerOf(peer));
}

std::string JoinedTransport::PeerAddress(PeerId peer) const {
  return peer == kNoPeer ? std::string() : parts_[PartOf(peer)]->PeerAddress(InnerOf(peer));
}

}  // namespace net
