/*
 * Pins down how a message is laid out on a WebSocket and how a close frame is read back into a
 * reason. Framed bytes are fed straight to the parser, so both directions must agree, and close
 * reasons make the same round trip as text.
 */
#include "net/transport/websocket_frame.h"

#include <gtest/gtest.h>

namespace net {
namespace {

TEST(WebSocketFrame, ChannelByteThenTheCodecsBytes) {
  std::vector<std::uint8_t> message;
  const std::vector<std::uint8_t> payload{0xAA, 0x00, 0xFF};
  FrameWebSocketMessage(Channel::Unreliable, payload, message);
  EXPECT_EQ(message, (std::vector<std::uint8_t>{1, 0xAA, 0x00, 0xFF}));
  const std::optional<WebSocketMessage> back = ParseWebSocketMessage(message);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->channel, Channel::Unreliable);
  EXPECT_EQ(std::vector<std::uint8_t>(back->payload.begin(), back->payload.end()), payload);

  // The buffer still holds the four bytes framed above. If framing appended, the parser would see
  // channel 1 with a non-empty payload.
  FrameWebSocketMessage(Channel::Reliable, {}, message);  // cleared first
  ASSERT_TRUE(ParseWebSocketMessage(message));
  EXPECT_TRUE(ParseWebSocketMessage(message)->payload.empty());

  // No channel byte, or one naming no channel, is no message of ours.
  EXPECT_FALSE(ParseWebSocketMessage({}));
  // The 1 behind the 2 is a valid channel, so this fails only if the first byte alone decides.
  const std::uint8_t badChannel[] = {2, 1};
  EXPECT_FALSE(ParseWebSocketMessage(badChannel));
}

TEST(WebSocketFrame, CloseReasonsTravelInTheCloseFrame) {
  for (CloseReason r : {CloseReason::Flooding, CloseReason::ClientLeft, CloseReason::RelayFull, CloseReason::LinkLost})
    EXPECT_EQ(CloseReasonFromWebSocket(kWebSocketCloseCode, WebSocketCloseText(r)), r);
  struct Case {
    std::uint16_t code;
    std::string_view text;
    CloseReason reason;
  };
  const Case cases[] = {
      {kWebSocketCloseCode, "", CloseReason::None},
      {kWebSocketCloseCode, "20x", CloseReason::None},
      {kWebSocketCloseCode, "99999999", CloseReason::None},
      {kWebSocketNormalClose, "2000", CloseReason::None},
      {1006, "", CloseReason::LinkLost},
      {1001, "", CloseReason::LinkLost},
      {kWebSocketCloseCode, "1234", static_cast<CloseReason>(1234)},  // a code this build lacks stays a number
  };
  // The code is weighed before the text: "2000" under a normal close gives None.
  for (const Case& c : cases) EXPECT_EQ(CloseReasonFromWebSocket(c.code, c.text), c.reason) << c.code << " " << c.text;
}

}  // namespace
}  // namespace net
