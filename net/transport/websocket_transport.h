#pragma once
// The browser's transport to the relay: one WebSocket per connection (ws://host:port/), binary
// messages framed as websocket_frame.h says. WebSocket runs over one ordered stream, so the
// unreliable channel arrives in order and is never older than what came before it. The
// browser calls back between frames; the events wait in a queue until Poll takes them.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "net/transport/transport.h"

namespace net {

class WebSocketTransport final : public Transport {
 public:
  WebSocketTransport();
  ~WebSocketTransport() override;
  WebSocketTransport(const WebSocketTransport&) = delete;
  WebSocketTransport& operator=(const WebSocketTransport&) = delete;

  PeerId Connect(std::string_view host, std::uint16_t port) override;
  void Poll(std::vector<TransportEvent>& events) override;
  bool Send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) override;
  void Disconnect(PeerId peer, CloseReason reason) override;
  std::size_t QueuedBytes(PeerId peer) const override;
  std::string PeerAddress(PeerId peer) const override;

  struct Link;

 private:
  std::shared_ptr<std::vector<TransportEvent>> inbox_;
  std::map<PeerId, std::unique_ptr<Link>> links_;
  PeerId nextPeer_ = 1;
  std::vector<std::uint8_t> scratch_;
};

}  // namespace net
