#pragma once
// One interface for moving messages between a client and the relay: a reliable ordered channel
// (calls, properties, creation) and an unreliable sequenced channel (the state stream).
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/protocol/close_reason.h"

namespace net {

enum class Channel : std::uint8_t { Reliable = 0, Unreliable = 1 };
inline constexpr int kChannelCount = 2;

using PeerId = std::uint32_t;  // 0 names no peer
inline constexpr PeerId kNoPeer = 0;

struct TransportEvent {
  enum class Kind : std::uint8_t { Connected, Received, Disconnected };
  Kind kind = Kind::Received;
  PeerId peer = kNoPeer;
  Channel channel = Channel::Reliable;
  std::vector<std::uint8_t> data;
  CloseReason reason = CloseReason::None;  // of a Disconnected event: why the link ended
};

// One event seen in place: `data` is valid only during the visit.
struct TransportEventView {
  TransportEvent::Kind kind = TransportEvent::Kind::Received;
  PeerId peer = kNoPeer;
  Channel channel = Channel::Reliable;
  std::span<const std::uint8_t> data;
  CloseReason reason = CloseReason::None;
};
using TransportVisitor = std::function<void(const TransportEventView&)>;

class Transport {
 public:
  virtual ~Transport() = default;
  // Starts connecting to a listening transport; Connected or Disconnected follows through Poll.
  // Returns kNoPeer when the attempt cannot even start (bad address, no free slot).
  virtual PeerId Connect(std::string_view host, std::uint16_t port) = 0;
  // Appends what arrived since the last call, in arrival order.
  virtual void Poll(std::vector<TransportEvent>& events) = 0;
  // Like Poll, but visits each event in place, in arrival order, without copying what arrived.
  // The visitor may send and disconnect.
  virtual void PollEach(const TransportVisitor& visit);
  // False when the peer is unknown or gone.
  virtual bool Send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) = 0;
  // Sends the same bytes to each peer (a transport may share one buffer between them); returns
  // how many peers took them.
  virtual std::size_t SendToEach(std::span<const PeerId> peers, Channel channel, std::span<const std::uint8_t> bytes);
  // Closes gracefully: what was sent before still arrives, then the far side's Disconnected
  // event with `reason`. No Disconnected event follows here for a peer closed this way.
  virtual void Disconnect(PeerId peer, CloseReason reason) = 0;
  // Pushes queued output onto the wire now.
  virtual void Flush() {}
  // Bytes sent reliably to `peer` that it has not taken yet (queued or unacknowledged), for flow
  // control; 0 when unknown.
  virtual std::size_t QueuedBytes(PeerId /*peer*/) const { return 0; }
  // Where `peer` connects from ("host:port"); empty when unknown.
  virtual std::string PeerAddress(PeerId /*peer*/) const { return {}; }
  // The port a listening transport is bound to (0 for a client-only transport).
  virtual std::uint16_t LocalPort() const { return 0; }
};

// "host:port" split in two; false on a malformed text.
[[nodiscard]] bool ParseAddress(std::string_view text, std::string& host, std::uint16_t& port);

}  // namespace net
