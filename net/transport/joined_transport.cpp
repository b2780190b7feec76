/*
 * Presents two transports as one by giving the peers of both parts ids from a single range. inner_
 * leads from such an id to its part and inner id, joined_ leads back, and both change together.
 * Events coming up are translated by Map, calls going down by Find.
 */
#include "net/transport/joined_transport.h"

namespace net {

PeerId JoinedTransport::Joined(int part, PeerId inner, bool add) {
  if (inner == kNoPeer) return kNoPeer;
  // The Connected event of an outgoing connection finds the id that Connect already handed out.
  if (auto it = joined_.find(Key(part, inner)); it != joined_.end()) return it->second;
  if (!add) return kNoPeer;
  while (inner_.contains(next_)) next_ = next_ >= kLastJoined ? 1 : next_ + 1;
  // The counter moves on past freed ids, so one is reused only after a full round.
  const PeerId id = next_;
  next_ = next_ >= kLastJoined ? 1 : next_ + 1;
  inner_.emplace(id, Inner{part, inner});
  joined_.emplace(Key(part, inner), id);
  return id;
}

void JoinedTransport::Forget(PeerId joined) {
  auto it = inner_.find(joined);
  if (it == inner_.end()) return;
  joined_.erase(Key(it->second.part, it->second.peer));
  inner_.erase(it);
}

const JoinedTransport::Inner* JoinedTransport::Find(PeerId joined) const {
  auto it = inner_.find(joined);
  return it == inner_.end() ? nullptr : &it->second;
}

int JoinedTransport::PartOf(PeerId joined) const {
  const Inner* in = Find(joined);
  return in == nullptr ? -1 : in->part;
}

bool JoinedTransport::Map(int part, PeerId& peer, TransportEvent::Kind kind) {
  peer = Joined(part, peer, kind == TransportEvent::Kind::Connected);
  if (peer == kNoPeer) return false;
  // `peer` keeps its value, so the caller still reports the event under the joined id.
  if (kind == TransportEvent::Kind::Disconnected) Forget(peer);  // the part forgot it too
  return true;
}

PeerId JoinedTransport::Connect(std::string_view host, std::uint16_t port) {
  return Joined(0, parts_[0]->Connect(host, port), true);
}

void JoinedTransport::Poll(std::vector<TransportEvent>& events) {
  for (int part = 0; part < 2; ++part) {
    const std::size_t from = events.size();
    parts_[part]->Poll(events);
    // Compacts in place behind the caller's earlier events: with `from` 2 and event 3 of 2 to 4
    // unmapped, event 4 moves to 3 and the size becomes 4.
    std::size_t kept = from;
    for (std::size_t i = from; i < events.size(); ++i)
      if (Map(part, events[i].peer, events[i].kind)) {
        if (kept != i) events[kept] = std::move(events[i]);
        ++kept;
      }
    events.resize(kept);
  }
}

void JoinedTransport::PollEach(const TransportVisitor& visit) {
  for (int part = 0; part < 2; ++part) {
    parts_[part]->PollEach([&](const TransportEventView& e) {
      TransportEventView joined = e;
      if (Map(part, joined.peer, e.kind)) visit(joined);
    });
  }
}

bool JoinedTransport::Send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) {
  const Inner* in = Find(peer);
  return in != nullptr && parts_[in->part]->Send(in->peer, channel, bytes);
}

std::size_t JoinedTransport::SendToEach(std::span<const PeerId> peers, Channel channel,
                                        std::span<const std::uint8_t> bytes) {
  // Recipients are grouped by part, so each part gets one call for all of its own.
  scratch_[0].clear();
  scratch_[1].clear();
  for (PeerId peer : peers)
    if (const Inner* in = Find(peer)) scratch_[in->part].push_back(in->peer);
  std::size_t sent = 0;
  for (int part = 0; part < 2; ++part)
    if (!scratch_[part].empty()) sent += parts_[part]->SendToEach(scratch_[part], channel, bytes);
  return sent;
}

void JoinedTransport::Disconnect(PeerId peer, CloseReason reason) {
  const Inner* in = Find(peer);
  if (in == nullptr) return;
  // Forget comes last because `in` points into the entry it erases.
  parts_[in->part]->Disconnect(in->peer, reason);
  Forget(peer);
}

void JoinedTransport::Flush() {
  parts_[0]->Flush();
  parts_[1]->Flush();
}

std::size_t JoinedTransport::QueuedBytes(PeerId peer) const {
  const Inner* in = Find(peer);
  return in == nullptr ? 0 : parts_[in->part]->QueuedBytes(in->peer);
}

std::string JoinedTransport::PeerAddress(PeerId peer) const {
  const Inner* in = Find(peer);
  return in == nullptr ? std::string() : parts_[in->part]->PeerAddress(in->peer);
}

}  // namespace net
