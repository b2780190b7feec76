#pragma once
// How the transport's messages ride on WebSocket: each binary message is one byte naming the
// channel followed by the codec's bytes, and a close carries its reason as a decimal number in
// the close frame's text under one application close code. Shared by the browser's transport
// and the relay's WebSocket listener.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/protocol/close_reason.h"
#include "net/transport/transport.h"

namespace net {

inline constexpr std::uint16_t kWebSocketCloseCode = 4000;  // the reason is in the text
inline constexpr std::uint16_t kWebSocketNormalClose = 1000;

// The message for `channel` carrying `payload`, written into `out` (cleared first).
void FrameWebSocketMessage(Channel channel, std::span<const std::uint8_t> payload, std::vector<std::uint8_t>& out);

struct WebSocketMessage {
  Channel channel = Channel::Reliable;
  std::span<const std::uint8_t> payload;
};
// The channel and payload of a received message; none when it is empty or names no channel.
std::optional<WebSocketMessage> ParseWebSocketMessage(std::span<const std::uint8_t> message);

// The close frame's text for `reason`, and the reason read back from a close frame's code and
// text: a code other than the application's gives None for a normal close and LinkLost for the
// others (the link broke without a close frame, or the far side is no peer of ours).
std::string WebSocketCloseText(CloseReason reason);
CloseReason CloseReasonFromWebSocket(std::uint16_t code, std::string_view text);

// The transport events a WebSocket end raises when a link opens, ends and brings a message.
TransportEvent ConnectedEvent(PeerId peer);
TransportEvent DisconnectedEvent(PeerId peer, CloseReason reason);
TransportEvent ReceivedEvent(PeerId peer, const WebSocketMessage& message);

}  // namespace net
