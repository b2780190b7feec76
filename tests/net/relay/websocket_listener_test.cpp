// The relay's WebSocket door against a bare client written here (the upgrade, masked frames and
// close frames by hand), on loopback: framing both ways, malformed input, graceful closes both
// ways, and the per-host share of sockets.
#include "net/relay/websocket_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>

#include "net/transport/websocket_frame.h"
#include "tests/support/websocket_client.h"

namespace net {
namespace {

using e2e::CloseCode;
using e2e::CloseText;
using e2e::MaskedFrame;
using Frame = e2e::ServerFrame;

// A bare WebSocket client on a non-blocking socket; each wait services the listener meanwhile.
class BareClient {
 public:
  // Connects while the socket still blocks. The kernel completes the TCP handshake from the listen
  // queue, so this returns although the listener, serviced by the same thread, has not polled yet.
  // After that the socket must not block, or a read in Pump would stop the listener as well. The
  // listener and the event list are held by reference and must outlive the client.
  BareClient(WebSocketListener& listener, std::vector<TransportEvent>& events) : listener_(listener), events_(events) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(listener.LocalPort());
    inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    fcntl(fd_, F_SETFL, O_NONBLOCK);
  }
  // Drops the socket without a close frame; a test that wants a graceful leave calls SendClose
  // first.
  ~BareClient() { close(fd_); }

  // The HTTP upgrade; true once the listener answered 101.
  bool Upgrade() {
    const std::string request =
        "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    Write(std::vector<std::uint8_t>(request.begin(), request.end()));
    const auto end = Deadline();
    while (std::chrono::steady_clock::now() < end) {
      Pump();
      const std::string text(in_.begin(), in_.end());
      const std::size_t head = text.find("\r\n\r\n");
      if (head != std::string::npos) {
        // Removes just the response head. Frames that arrived in the same read stay in the buffer
        // for Next.
        in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(head + 4));
        return text.starts_with("HTTP/1.1 101");
      }
    }
    return false;
  }
  // Masked, because WebSocket requires it of every frame a client sends.
  void Send(int opcode, const std::vector<std::uint8_t>& payload) { Write(MaskedFrame(opcode, payload)); }
  void SendClose(CloseReason reason) { Send(8, e2e::ClosePayload(reason)); }
  // The next frame from the listener; none in time, or when the socket closed first.
  std::optional<Frame> Next() {
    const auto end = Deadline();
    while (std::chrono::steady_clock::now() < end) {
      // Looks in the buffer before reading: one read can bring several frames, and those already
      // here must come out even if the socket has closed since.
      if (std::optional<Frame> f = Parse()) return f;
      if (!Pump() && !Parse()) return std::nullopt;
    }
    return std::nullopt;
  }
  // True once the listener has closed the socket, within `seconds`.
  bool Closed(double seconds = 3) {
    // Bytes that arrive while waiting are kept in the buffer. With a short time this also serves
    // as the opposite check, that a socket stays open.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end)
      if (!Pump()) return true;
    return false;
  }
  bool connected() const { return connected_; }
  // A moment for the listener to read what was sent.
  void Settle() {
    // Waits for no condition: 50 rounds of at most 2 ms of waiting each, about 100 ms in all.
    for (int i = 0; i < 50; ++i) Pump();
  }

 private:
  static std::chrono::steady_clock::time_point Deadline() {
    return std::chrono::steady_clock::now() + std::chrono::seconds(3);
  }
  void Write(const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
      if (n > 0) done += static_cast<std::size_t>(n);
      // Polling between writes lets the listener drain the connection. Both ends share this
      // thread, so a full send buffer would otherwise never empty.
      listener_.Poll(events_);
    }
  }
  // Services the listener and reads what arrived; false once the socket is closed.
  bool Pump() {
    // The listener goes first, so that its answer can arrive within the 2 ms wait below.
    listener_.Poll(events_);
    pollfd p{fd_, POLLIN, 0};
    poll(&p, 1, 2);
    std::uint8_t buffer[4096];
    // Zero bytes means the other end closed. EAGAIN means nothing has arrived yet, which counts as
    // still open.
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return false;  // closed or reset
    if (n > 0) in_.insert(in_.end(), buffer, buffer + n);
    return true;
  }
  std::optional<Frame> Parse() { return e2e::TakeFrame(in_); }

  WebSocketListener& listener_;
  std::vector<TransportEvent>& events_;
  int fd_ = -1;
  bool connected_ = false;
  std::vector<std::uint8_t> in_;
};

// A listener with the list that its events pile up in until a test clears it. Declare it before
// its clients, which keep references to both members.
struct Door {
  explicit Door(const WebSocketListenerOptions& o = {}) : listener(o) {}
  WebSocketListener listener;
  std::vector<TransportEvent> events;

  // The first peer that connected, even if others came later or it has left since.
  PeerId Connected() {
    for (const TransportEvent& e : events)
      if (e.kind == TransportEvent::Kind::Connected) return e.peer;
    return kNoPeer;
  }
  // The pointer leads into events, so it is good only until the next poll adds to the list or a
  // test clears it.
  const TransportEvent* Last(TransportEvent::Kind kind) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->kind == kind) return &*it;
    return nullptr;
  }
};

TEST(WebSocketListener, CarriesBothChannelsAndClosesGracefullyBothWays) {
  Door door;
  ASSERT_NE(door.listener.LocalPort(), 0);
  BareClient client(door.listener, door.events);
  ASSERT_TRUE(client.connected());
  ASSERT_TRUE(client.Upgrade());
  // The first payload byte picks the channel, 0 for reliable and 1 for unreliable, and is stripped
  // on receipt: {0, 1, 2, 3} arrives as {1, 2, 3} on the reliable channel.
  client.Send(2, {0, 1, 2, 3});
  client.Send(2, {1, 9});
  client.Settle();
  const PeerId peer = door.Connected();
  ASSERT_NE(peer, kNoPeer);
  EXPECT_TRUE(door.listener.PeerAddress(peer).starts_with("127.0.0.1:"));
  std::vector<TransportEvent> got;
  for (const TransportEvent& e : door.events)
    if (e.kind == TransportEvent::Kind::Received) got.push_back(e);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].channel, Channel::Reliable);
  EXPECT_EQ(got[0].data, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(got[1].channel, Channel::Unreliable);
  EXPECT_EQ(got[1].data, (std::vector<std::uint8_t>{9}));

  // What was sent before a close arrives first; the close names the reason; the listener
  // reports nothing for a peer it closed itself.
  ASSERT_TRUE(door.listener.Send(peer, Channel::Unreliable, std::vector<std::uint8_t>{5, 6}));
  // Cleared here so that the later check for no Disconnected event covers just what follows.
  door.events.clear();
  door.listener.Disconnect(peer, CloseReason::Flooding);
  // Refused as soon as Disconnect returns, though the client has not yet read the close frame.
  EXPECT_FALSE(door.listener.Send(peer, Channel::Reliable, std::vector<std::uint8_t>{1}));
  const std::optional<Frame> data = client.Next();
  ASSERT_TRUE(data);
  EXPECT_EQ(data->opcode, 2);
  // The channel byte is put in front on the way out too: 1 for unreliable, then 5 and 6.
  EXPECT_EQ(data->payload, (std::vector<std::uint8_t>{1, 5, 6}));
  const std::optional<Frame> closing = client.Next();
  ASSERT_TRUE(closing);
  EXPECT_EQ(closing->opcode, 8);
  EXPECT_EQ(CloseCode(*closing), kWebSocketCloseCode);
  // The close code is the same fixed one; the reason travels as a decimal number in the text.
  EXPECT_EQ(CloseText(*closing), "2000");
  EXPECT_EQ(door.Last(TransportEvent::Kind::Disconnected), nullptr);

  // A client that leaves says why.
  BareClient second(door.listener, door.events);
  ASSERT_TRUE(second.Upgrade());
  second.SendClose(CloseReason::ClientLeft);
  // Closed keeps polling the listener, which is what puts the Disconnected event read below into
  // the list.
  EXPECT_TRUE(second.Closed());
  const TransportEvent* left = door.Last(TransportEvent::Kind::Disconnected);
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->reason, CloseReason::ClientLeft);
}

TEST(WebSocketListener, ClosesPeersThatSendWhatIsNoMessageOfOurs) {
  struct Case {
    const char* what;
    int opcode;
    std::vector<std::uint8_t> payload;
  };
  // Each entry breaks one rule. The 300 bytes are zeros, so their channel byte is valid and only
  // the length, above the bound of 200 set below, is wrong.
  const Case cases[] = {
      {"text", 1, {'h', 'i'}},
      {"no channel byte", 2, {}},
      {"an unknown channel", 2, {7, 1}},
      {"more than the bound", 2, std::vector<std::uint8_t>(300, 0)},
  };
  for (const Case& c : cases) {
    // A fresh door per case, so that no event of an earlier case can satisfy the checks.
    Door door(WebSocketListenerOptions{.maxMessageBytes = 200});
    BareClient client(door.listener, door.events);
    ASSERT_TRUE(client.Upgrade()) << c.what;
    client.Send(c.opcode, c.payload);
    const std::optional<Frame> closing = client.Next();
    ASSERT_TRUE(closing) << c.what;
    EXPECT_EQ(closing->opcode, 8) << c.what;
    EXPECT_EQ(CloseText(*closing), "2001") << c.what;
    // Here the listener ends the connection on its own, so it does report it, unlike a close
    // requested through Disconnect.
    const TransportEvent* ended = door.Last(TransportEvent::Kind::Disconnected);
    ASSERT_NE(ended, nullptr) << c.what;
    EXPECT_EQ(ended->reason, CloseReason::MalformedMessage) << c.what;
    EXPECT_EQ(door.Last(TransportEvent::Kind::Received), nullptr) << c.what;
  }
}

TEST(WebSocketListener, RefusesPeersBeyondTheSlotsAndSocketsBeyondAHostsShare) {
  {
    Door door(WebSocketListenerOptions{.maxPeers = 1, .maxPerHost = 8});
    BareClient first(door.listener, door.events), second(door.listener, door.events);
    ASSERT_TRUE(first.Upgrade());
    // The result is left open; what matters is that the socket ends up closed.
    second.Upgrade();
    EXPECT_TRUE(second.Closed());
    EXPECT_FALSE(first.Closed(0.3));
    EXPECT_EQ(door.listener.ConnectedPeers(), 1u);
  }
  {
    // The reverse: 8 slots leave room, so the third socket meets the host's share of 2.
    Door door(WebSocketListenerOptions{.maxPeers = 8, .maxPerHost = 2});
    BareClient first(door.listener, door.events), second(door.listener, door.events);
    ASSERT_TRUE(first.Upgrade());
    ASSERT_TRUE(second.Upgrade());
    BareClient third(door.listener, door.events);
    EXPECT_TRUE(third.Closed());  // refused before any byte of it is read
    EXPECT_EQ(door.listener.ConnectedPeers(), 2u);
  }
}

}  // namespace
}  // namespace net
