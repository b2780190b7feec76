#pragma once
// The relay's door for browsers: a listening transport on WebSocket (ws://HOST:PORT/), each
// binary message one byte naming the channel and the codec's bytes (websocket_frame.h). It is
// serviced without blocking from the relay's own loop: Poll and Flush do the socket work, and
// PollHandles gives the descriptors to wait on beside the UDP socket. A peer that sends text, an
// unframed or oversized message is closed as malformed; connections beyond the slots, or
// beyond a source host's share, are refused before the relay sees them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/transport/transport.h"

namespace net {

struct WebSocketListenerOptions {
  std::string bindHost = "127.0.0.1";
  std::uint16_t port = 0;  // 0: any free port (read back with LocalPort)
  std::size_t maxPeers = 1024;
  std::size_t maxMessageBytes = 65536;  // the payload, as the UDP side's packet bound
  std::size_t maxPerHost = 64;  // open sockets from one source host, handshakes included
  int handshakeTimeoutSeconds = 5;  // to finish the HTTP upgrade
};

class WebSocketListener final : public Transport {
 public:
  // Throws std::runtime_error when the socket cannot be opened or bound.
  explicit WebSocketListener(const WebSocketListenerOptions& options);
  ~WebSocketListener() override;
  WebSocketListener(const WebSocketListener&) = delete;
  WebSocketListener& operator=(const WebSocketListener&) = delete;

  PeerId Connect(std::string_view, std::uint16_t) override { return kNoPeer; }  // it only listens
  void Poll(std::vector<TransportEvent>& events) override;
  bool Send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) override;
  void Disconnect(PeerId peer, CloseReason reason) override;
  void Flush() override;
  std::size_t QueuedBytes(PeerId peer) const override;
  std::string PeerAddress(PeerId peer) const override;
  std::uint16_t LocalPort() const override;

  // The descriptors to wait on for reading (and writing, where output waits).
  struct Handle {
    int fd;
    bool write;
  };
  std::vector<Handle> PollHandles() const;
  std::size_t ConnectedPeers() const;
  // Sockets still open, those closing included.
  std::size_t OpenSockets() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace net
