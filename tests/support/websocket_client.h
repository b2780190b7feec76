#pragma once
// The client end of the relay's WebSocket door on the host, as a browser's page speaks it
// (the HTTP upgrade, masked binary frames of a channel byte and the codec's bytes, close frames
// that name the reason), for tests; and the frame pieces a test writes or reads by hand.
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "net/protocol/close_reason.h"
#include "net/transport/transport.h"

namespace e2e {

// A client-to-server frame: final, masked, with `payload` (any length).
std::vector<std::uint8_t> MaskedFrame(int opcode, std::span<const std::uint8_t> payload);

struct ServerFrame {
  int opcode = 0;
  std::vector<std::uint8_t> payload;
};
// The first whole unmasked frame at the front of `in`, taken out of it; none while incomplete.
std::optional<ServerFrame> TakeFrame(std::vector<std::uint8_t>& in);

// A close frame's payload naming `reason` under the application's close code.
std::vector<std::uint8_t> ClosePayload(net::CloseReason reason);
// The code and text of a close frame's payload (0 and empty when it has none).
int CloseCode(const ServerFrame& frame);
std::string CloseText(const ServerFrame& frame);

// Each peer is one non-blocking TCP socket to ws://HOST:PORT/ (HOST an IPv4 address or
// "localhost"); it is connected once the server answered the upgrade.
class WebSocketClientTransport final : public net::Transport {
 public:
  ~WebSocketClientTransport() override;

  net::PeerId Connect(std::string_view host, std::uint16_t port) override;
  void Poll(std::vector<net::TransportEvent>& events) override;
  bool Send(net::PeerId peer, net::Channel channel, std::span<const std::uint8_t> bytes) override;
  void Disconnect(net::PeerId peer, net::CloseReason reason) override;
  void Flush() override;
  std::size_t QueuedBytes(net::PeerId peer) const override;
  std::string PeerAddress(net::PeerId peer) const override;

 private:
  struct Link {
    int fd = -1;
    std::string address;
    bool upgraded = false;
    std::vector<std::uint8_t> in, out;
  };
  static void Write(Link& link);
  void Close(net::PeerId peer);

  std::map<net::PeerId, Link> links_;
  net::PeerId nextPeer_ = 1;
  std::vector<std::uint8_t> scratch_;
};

}  // namespace e2e
