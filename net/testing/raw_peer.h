#pragma once
// A raw connection to a loopback rig's relay: it sends whatever a test gives it, reads only
// when asked, and keeps what arrived. Hostile and old clients are made of it.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "net/protocol/limits.h"
#include "net/protocol/messages.h"
#include "net/testing/loopback_rig.h"

namespace net::testing {

struct RawPeer {
  std::unique_ptr<Transport> transport;
  PeerId peer = kNoPeer;
  std::vector<TransportEvent> events;  // of the last Poll
  std::vector<RelayMessage> messages;  // every reliable message that decoded, in order
  std::size_t received = 0, receivedBytes = 0;
  bool closed = false;
  CloseReason closedFor = CloseReason::None;  // the code the transport's disconnect carried
  std::optional<msg::Closing> closing;  // the relay's closing message, if it sent one

  explicit RawPeer(LoopbackRig& rig);
  // Takes what arrived (a peer that never polls stops reading).
  void Poll();
  void Send(const ClientMessage& m, Channel channel = Channel::Reliable);
  void SendBytes(const std::vector<std::uint8_t>& bytes, Channel channel = Channel::Reliable);
  void Hello(std::uint16_t protocol = limits::kProtocolVersion, std::string playerName = "raw");
  // The messages of one type received so far.
  template <class M>
  std::vector<M> Of() const {
    std::vector<M> out;
    for (const RelayMessage& m : messages)
      if (const M* x = std::get_if<M>(&m)) out.push_back(*x);
    return out;
  }
};

}  // namespace net::testing
