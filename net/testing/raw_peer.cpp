/*
 * Talks to the relay straight through a transport, with no client core in between. Construction
 * starts the connection; nothing is read until Poll, which sorts arrivals into counters, decoded
 * messages and the closing state. Send and Hello go through the encoder, while SendBytes passes
 * its bytes on as they are.
 */
#include "net/testing/raw_peer.h"

#include <stdexcept>

namespace net::testing {

RawPeer::RawPeer(LoopbackRig& rig) : transport(rig.Network().CreateClient()) {
  peer = transport->Connect("loopback", LoopbackRig::kPort);
}

void RawPeer::Poll() {
  events.clear();
  transport->Poll(events);
  for (auto& e : events) {
    if (e.kind == TransportEvent::Kind::Received) {
      ++received;
      receivedBytes += e.data.size();
      // Traffic on other channels is counted but not decoded; reliable bytes that fail to decode
      // are also only counted.
      if (e.channel == Channel::Reliable)
        if (auto decoded = DecodeRelayMessage(e.data); decoded.message) {
          // Copied before the message itself is moved into messages.
          if (const auto* m = std::get_if<msg::Closing>(&*decoded.message)) closing = *m;
          messages.push_back(std::move(*decoded.message));
        }
    }
    if (e.kind == TransportEvent::Kind::Disconnected) {
      closed = true;
      closedFor = e.reason;
    }
  }
}

void RawPeer::Send(const ClientMessage& m, Channel channel) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!Encode(m, bytes, &error)) throw std::invalid_argument("raw peer: " + error);
  transport->Send(peer, channel, bytes);
}

void RawPeer::SendBytes(const std::vector<std::uint8_t>& bytes, Channel channel) {
  transport->Send(peer, channel, bytes);
}

void RawPeer::Hello(std::uint16_t protocol, std::string playerName) {
  Send(msg::Hello{.protocol = protocol,
                  .gameVersion = "v1.0",
                  .region = "",
                  .playerName = std::move(playerName),
                  .backgroundTimeout = 0});
}

}  // namespace net::testing
