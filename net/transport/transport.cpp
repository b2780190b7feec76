/*
 * Builds visiting and group sending on Poll and Send, for transports that override neither. Events
 * are gathered in a local vector first, so a visitor can call back into the transport.
 */
#include "net/transport/transport.h"

namespace net {

void Transport::PollEach(const TransportVisitor& visit) {
  std::vector<TransportEvent> events;
  Poll(events);
  for (const TransportEvent& e : events)
    visit(TransportEventView{.kind = e.kind, .peer = e.peer, .channel = e.channel, .data = e.data, .reason = e.reason});
}

std::size_t Transport::SendToEach(std::span<const PeerId> peers, Channel channel, std::span<const std::uint8_t> bytes) {
  std::size_t sent = 0;
  for (PeerId peer : peers) sent += Send(peer, channel, bytes) ? 1 : 0;
  return sent;
}

}  // namespace net
