/*
 * Turns channel messages and close reasons into their WebSocket form and back, and builds the
 * matching transport events. It keeps no state and touches no socket.
 */
#include "net/transport/websocket_frame.h"

#include <charconv>

namespace net {

void FrameWebSocketMessage(Channel channel, std::span<const std::uint8_t> payload, std::vector<std::uint8_t>& out) {
  out.clear();
  out.reserve(payload.size() + 1);
  out.push_back(static_cast<std::uint8_t>(channel));
  out.insert(out.end(), payload.begin(), payload.end());
}

std::optional<WebSocketMessage> ParseWebSocketMessage(std::span<const std::uint8_t> message) {
  // Only 0 and 1 pass, so the cast below yields a declared channel. A message of one byte is valid
  // and has an empty payload.
  if (message.empty() || message[0] >= kChannelCount) return std::nullopt;
  // The payload is a view into the received bytes and lives no longer than they do; ReceivedEvent
  // copies it.
  return WebSocketMessage{.channel = static_cast<Channel>(message[0]), .payload = message.subspan(1)};
}

std::string WebSocketCloseText(CloseReason reason) { return std::to_string(WordOf(reason)); }

CloseReason CloseReasonFromWebSocket(std::uint16_t code, std::string_view text) {
  if (code == kWebSocketNormalClose) return CloseReason::None;
  if (code != kWebSocketCloseCode) return CloseReason::LinkLost;
  std::uint32_t word = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), word);
  // The whole text must be one number that fits 32 bits: "12" is read, while "12x" and an empty
  // text give None.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return CloseReason::None;
  return CloseReasonFromWord(word);
}

TransportEvent ConnectedEvent(PeerId peer) {
  TransportEvent e;
  e.kind = TransportEvent::Kind::Connected;
  e.peer = peer;
  return e;
}

TransportEvent DisconnectedEvent(PeerId peer, CloseReason reason) {
  TransportEvent e;
  e.kind = TransportEvent::Kind::Disconnected;
  e.peer = peer;
  e.reason = reason;
  return e;
}

TransportEvent ReceivedEvent(PeerId peer, const WebSocketMessage& message) {
  TransportEvent e;
  e.kind = TransportEvent::Kind::Received;
  e.peer = peer;
  e.channel = message.channel;
  e.data.assign(message.payload.begin(), message.payload.end());
  return e;
}

}  // namespace net
