/*
 * Speaks the client side of WebSocket over plain TCP, building and parsing the frames by hand.
 * Connect sends the HTTP upgrade request, and Poll reads the answer; only then does Send accept
 * data and do binary frames become received events. Each link has two buffers: outgoing bytes wait
 * in one until the socket takes them, incoming bytes in the other until a whole frame is there.
 * Poll has to be called again and again, as nothing else reads from the sockets.
 */
#include "tests/support/websocket_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "net/transport/websocket_frame.h"

namespace e2e {

// The top bit of the first byte marks a final fragment; the top bit of the length byte marks a
// masked payload, which the protocol demands of clients.
std::vector<std::uint8_t> MaskedFrame(int opcode, std::span<const std::uint8_t> payload) {
  std::vector<std::uint8_t> f{static_cast<std::uint8_t>(0x80 | opcode)};
  const std::uint8_t mask[4] = {0x12, 0x34, 0x56, 0x78};
  const std::size_t n = payload.size();
  if (n < 126) {
    f.push_back(static_cast<std::uint8_t>(0x80 | n));
  } else if (n <= 0xFFFF) {
    // A payload of 300 bytes is announced as 126, then 1 and 44, high byte first.
    f.insert(f.end(), {0x80 | 126, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
  } else {
    f.push_back(0x80 | 127);
    for (int shift = 56; shift >= 0; shift -= 8) f.push_back(static_cast<std::uint8_t>(std::uint64_t{n} >> shift));
  }
  f.insert(f.end(), mask, mask + 4);
  for (std::size_t i = 0; i < n; ++i) f.push_back(payload[i] ^ mask[i % 4]);
  return f;
}

// Takes one whole frame off the front of the buffer, or leaves the buffer untouched while part of
// the frame has yet to arrive.
std::optional<ServerFrame> TakeFrame(std::vector<std::uint8_t>& in) {
  if (in.size() < 2) return std::nullopt;
  std::size_t length = in[1] & 0x7F, head = 2;
  if (length == 126 || length == 127) {
    const std::size_t bytes = length == 126 ? 2 : 8;
    if (in.size() < 2 + bytes) return std::nullopt;
    length = 0;
    for (std::size_t i = 0; i < bytes; ++i) length = length << 8 | in[2 + i];
    head = 2 + bytes;
  }
  // The length comes from the other side and may be huge; subtracting the header from the buffer
  // size, instead of adding it to the length, cannot overflow.
  if (in.size() < head || in.size() - head < length) return std::nullopt;
  const auto from = in.begin() + static_cast<std::ptrdiff_t>(head);
  ServerFrame f{in[0] & 0x0F, {from, from + static_cast<std::ptrdiff_t>(length)}};
  in.erase(in.begin(), from + static_cast<std::ptrdiff_t>(length));
  return f;
}

std::vector<std::uint8_t> ClosePayload(net::CloseReason reason) {
  std::vector<std::uint8_t> p{net::kWebSocketCloseCode >> 8, net::kWebSocketCloseCode & 0xFF};
  const std::string text = net::WebSocketCloseText(reason);
  p.insert(p.end(), text.begin(), text.end());
  return p;
}

// Bytes 3 and 232 give 3 * 256 + 232 = 1000; a payload too short to hold a code gives 0.
int CloseCode(const ServerFrame& frame) {
  return frame.payload.size() >= 2 ? frame.payload[0] << 8 | frame.payload[1] : 0;
}

std::string CloseText(const ServerFrame& frame) {
  return frame.payload.size() > 2 ? std::string(frame.payload.begin() + 2, frame.payload.end()) : std::string();
}

// Disconnect erases the link, so the loop takes the first one afresh each time.
WebSocketClientTransport::~WebSocketClientTransport() {
  while (!links_.empty()) Disconnect(links_.begin()->first, net::CloseReason::ClientLeft);
}

// The returned id stands for a link that cannot carry messages until Poll has seen the server
// accept the upgrade.
net::PeerId WebSocketClientTransport::Connect(std::string_view host, std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  // inet_pton reads only dotted IPv4 numbers and resolves no names.
  const std::string name = host == "localhost" ? "127.0.0.1" : std::string(host);
  if (inet_pton(AF_INET, name.c_str(), &a.sin_addr) != 1) return net::kNoPeer;
  Link link;
  link.fd = socket(AF_INET, SOCK_STREAM, 0);
  if (link.fd < 0) return net::kNoPeer;
  if (connect(link.fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(link.fd);
    return net::kNoPeer;
  }
  // The connect above may block, but from here reads and sends return at once when they can do
  // nothing, which is how the loops in Poll and Write end.
  fcntl(link.fd, F_SETFL, O_NONBLOCK);
  link.address = name + ":" + std::to_string(port);
  const std::string request = "GET / HTTP/1.1\r\nHost: " + link.address +
                              "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
  link.out.assign(request.begin(), request.end());
  Write(link);
  const net::PeerId peer = nextPeer_++;
  links_.emplace(peer, std::move(link));
  return peer;
}

// What the socket does not take stays at the front, so bytes leave in order. MSG_NOSIGNAL makes a
// send on a broken connection fail instead of raising SIGPIPE, which would kill the test.
void WebSocketClientTransport::Write(Link& link) {
  while (!link.out.empty()) {
    const ssize_t n = send(link.fd, link.out.data(), link.out.size(), MSG_NOSIGNAL);
    if (n <= 0) return;  // full (or broken: the next read tells)
    link.out.erase(link.out.begin(), link.out.begin() + n);
  }
}

void WebSocketClientTransport::Poll(std::vector<net::TransportEvent>& events) {
  // Close erases from links_, which would invalidate the loop's iterator, so ended peers are
  // collected and closed after it.
  std::vector<net::PeerId> ended;
  for (auto& [id, link] : links_) {
    const net::PeerId peer = id;  // a lambda below takes it
    Write(link);
    bool gone = false;
    std::uint8_t buffer[8192];
    for (;;) {
      const ssize_t n = read(link.fd, buffer, sizeof buffer);
      if (n > 0) {
        link.in.insert(link.in.end(), buffer, buffer + n);
        continue;
      }
      // The end is only noted here, so that frames which arrived before it are still delivered
      // below.
      gone = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
      break;
    }
    const auto end = [&](net::CloseReason reason) {
      events.push_back(net::DisconnectedEvent(peer, reason));
      ended.push_back(peer);
    };
    if (!link.upgraded) {
      const std::string text(link.in.begin(), link.in.end());
      const std::size_t head = text.find("\r\n\r\n");
      if (head == std::string::npos) {
        if (gone) end(net::CloseReason::Refused);
        continue;
      }
      if (!text.starts_with("HTTP/1.1 101")) {
        end(net::CloseReason::Refused);
        continue;
      }
      // Only the response header goes; bytes after the blank line may already belong to the first
      // frames.
      link.in.erase(link.in.begin(), link.in.begin() + static_cast<std::ptrdiff_t>(head + 4));
      link.upgraded = true;
      events.push_back(net::ConnectedEvent(peer));
    }
    bool closed = false;
    while (std::optional<ServerFrame> f = TakeFrame(link.in)) {
      if (f->opcode == 8) {
        end(net::CloseReasonFromWebSocket(static_cast<std::uint16_t>(CloseCode(*f)), CloseText(*f)));
        closed = true;
        break;
      }
      if (f->opcode == 9) {
        const std::vector<std::uint8_t> pong = MaskedFrame(10, f->payload);
        // The pong is only queued here and leaves with the next Write on this link.
        link.out.insert(link.out.end(), pong.begin(), pong.end());
        continue;
      }
      const std::optional<net::WebSocketMessage> message =
          f->opcode == 2 ? net::ParseWebSocketMessage(f->payload) : std::nullopt;
      if (!message) {
        end(net::CloseReason::RemoteMalformed);
        closed = true;
        break;
      }
      events.push_back(net::ReceivedEvent(peer, *message));
    }
    // A link that already reported its end in the frame loop must not report a second one.
    if (!closed && gone) end(net::CloseReason::LinkLost);
  }
  for (net::PeerId peer : ended) Close(peer);
}

// True means that the message was queued, not that it has left; the rest goes out with later
// writes.
bool WebSocketClientTransport::Send(net::PeerId peer, net::Channel channel, std::span<const std::uint8_t> bytes) {
  auto it = links_.find(peer);
  if (it == links_.end() || !it->second.upgraded) return false;
  net::FrameWebSocketMessage(channel, bytes, scratch_);
  const std::vector<std::uint8_t> frame = MaskedFrame(2, scratch_);
  it->second.out.insert(it->second.out.end(), frame.begin(), frame.end());
  Write(it->second);
  return true;
}

// The close frame gets one attempt to leave before the socket is closed, and no event is raised
// for the caller.
void WebSocketClientTransport::Disconnect(net::PeerId peer, net::CloseReason reason) {
  auto it = links_.find(peer);
  if (it == links_.end()) return;
  if (it->second.upgraded) {
    const std::vector<std::uint8_t> frame = MaskedFrame(8, ClosePayload(reason));
    it->second.out.insert(it->second.out.end(), frame.begin(), frame.end());
    Write(it->second);
  }
  Close(peer);
}

void WebSocketClientTransport::Flush() {
  for (auto& [peer, link] : links_) Write(link);
}

// Counts framed bytes, headers and masks included, that the socket has not yet taken.
std::size_t WebSocketClientTransport::QueuedBytes(net::PeerId peer) const {
  auto it = links_.find(peer);
  return it == links_.end() ? 0 : it->second.out.size();
}

std::string WebSocketClientTransport::PeerAddress(net::PeerId peer) const {
  auto it = links_.find(peer);
  return it == links_.end() ? std::string() : it->second.address;
}

void WebSocketClientTransport::Close(net::PeerId peer) {
  auto it = links_.find(peer);
  if (it == links_.end()) return;
  close(it->second.fd);
  links_.erase(it);
}

}  // namespace e2e
