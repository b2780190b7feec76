/*
 * Runs a WebSocket server on libwebsockets and turns its callbacks into transport events. lws
 * calls Callback, Handle updates the maps and queues events, and Poll passes these to the caller.
 * Output goes the other way: Send frames a message into the connection's outbox and asks for a
 * writable callback, which does the writing when Poll or Flush next services the sockets. `peers`
 * maps an id to its socket and `connections` holds that socket's state; an id leaves `peers` no
 * later than its connection goes, which Send and Disconnect rely on. No lock is taken, so calls
 * must not overlap.
 */
#include "net/relay/websocket_listener.h"

#include <arpa/inet.h>
#include <libwebsockets.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <deque>
#include <map>
#include <stdexcept>

#include "net/transport/websocket_frame.h"

namespace net {

namespace {

struct Connection {
  PeerId peer = kNoPeer;  // kNoPeer until the upgrade is done
  std::string address;
  std::string host;
  std::deque<std::vector<std::uint8_t>> outbox;  // framed, each with room for lws's header
  // Bytes in the outbox without the LWS_PRE room: a framed message of 10 bytes adds 10.
  std::size_t queuedBytes = 0;
  std::vector<std::uint8_t> partial;  // a message arriving in fragments
  bool closing = false;  // closed here: the outbox goes first, then the close frame
  CloseReason closeReason = CloseReason::None;
  bool reported = false;  // a Disconnected event has gone to the relay, or none is due
};

// The peer's "host:port", and its host alone on `host`; empty when the socket has no peer.
std::string SourceOf(int fd, std::string* host) {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return {};
  char text[INET6_ADDRSTRLEN] = {};
  std::uint16_t port = 0;
  if (address.ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
    inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
    port = ntohs(v4->sin_port);
    *host = text;
    return *host + ":" + std::to_string(port);
  }
  // Any family but AF_INET is read as IPv6. The brackets keep the port apart from the address's
  // own colons, as in [::1]:8080.
  const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
  inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
  port = ntohs(v6->sin6_port);
  *host = text;
  return "[" + *host + "]:" + std::to_string(port);
}

}  // namespace

// lws reaches this through the context's user pointer, so it must stay at one address while the
// context lives.
struct WebSocketListener::Impl {
  WebSocketListenerOptions options;
  lws_context* context = nullptr;
  lws_vhost* vhost = nullptr;
  std::map<lws*, Connection> connections;
  std::map<PeerId, lws*> peers;
  std::map<std::string, std::size_t> perHost;
  std::map<int, int> fds;  // descriptor -> poll events lws wants
  std::vector<TransportEvent> events;
  PeerId nextPeer = 1;

  static int Callback(lws* wsi, lws_callback_reasons reason, void* user, void* in, std::size_t len);
  int Handle(lws* wsi, lws_callback_reasons reason, void* in, std::size_t len);
  void Close(lws* wsi, Connection& c, CloseReason reason, bool report);
  void Service() { lws_service(context, -1); }  // a negative time-out: nothing waits
  // The connection of an accepted socket, counted against its host's share from its creation.
  std::map<lws*, Connection>::iterator Track(lws* wsi) {
    // WSI_CREATE and ESTABLISHED both come here; looking first keeps a socket from being counted
    // twice for its host.
    auto it = connections.find(wsi);
    if (it != connections.end()) return it;
    std::string host;
    const std::string address = SourceOf(lws_get_socket_fd(wsi), &host);
    if (address.empty()) return connections.end();  // the listening socket
    ++perHost[host];
    Connection& c = connections[wsi];
    c.address = address;
    c.host = host;
    return connections.find(wsi);
  }
  // lws keeps a pointer to this array, so it cannot be a local of the constructor; the zeroed
  // second entry ends the list.
  lws_protocols protocols[2] = {};
};

int WebSocketListener::Impl::Callback(lws* wsi, lws_callback_reasons reason, void* /*user*/, void* in,
                                      std::size_t len) {
  lws_context* context = lws_get_context(wsi);
  auto* self = context != nullptr ? static_cast<Impl*>(lws_context_user(context)) : nullptr;
  return self != nullptr ? self->Handle(wsi, reason, in, len) : 0;
}

// Starts a close that still lets the outbox drain. The first reason stands, as later calls return
// at once. The Disconnected event is queued now, ahead of the socket's end, and `reported` is set
// either way so that WSI_DESTROY adds no LinkLost.
void WebSocketListener::Impl::Close(lws* wsi, Connection& c, CloseReason reason, bool report) {
  if (c.closing) return;
  c.closing = true;
  c.closeReason = reason;
  if (report && c.peer != kNoPeer && !c.reported) {
    events.push_back(DisconnectedEvent(c.peer, reason));
  }
  c.reported = true;
  lws_callback_on_writable(wsi);
}

int WebSocketListener::Impl::Handle(lws* wsi, lws_callback_reasons reason, void* in, std::size_t len) {
  switch (reason) {
    case LWS_CALLBACK_ADD_POLL_FD:
    case LWS_CALLBACK_CHANGE_MODE_POLL_FD: {
      const auto* args = static_cast<const lws_pollargs*>(in);
      fds[args->fd] = args->events;
      return 0;
    }
    case LWS_CALLBACK_DEL_POLL_FD: fds.erase(static_cast<const lws_pollargs*>(in)->fd); return 0;
    case LWS_CALLBACK_FILTER_NETWORK_CONNECTION: {
      // A new socket, refused before any byte of it is read when its host has its share.
      std::string host;
      // For this callback lws passes the descriptor itself in `in`, not a pointer to it.
      const std::string address = SourceOf(static_cast<int>(reinterpret_cast<std::intptr_t>(in)), &host);
      // With maxPerHost at 64, a host with 63 open sockets gets one more and a host with 64 is
      // refused. The count itself rises in Track.
      auto h = perHost.find(host);
      return address.empty() || (h != perHost.end() && h->second >= options.maxPerHost) ? 1 : 0;
    }
    case LWS_CALLBACK_WSI_CREATE: Track(wsi); return 0;
    // The upgrade is refused while every slot is taken.
    case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION: return peers.size() >= options.maxPeers ? 1 : 0;
    case LWS_CALLBACK_ESTABLISHED: {
      auto it = Track(wsi);
      if (it == connections.end()) return -1;
      // Several handshakes can pass the filter above before one of them takes the last slot, so
      // the limit is checked again.
      if (peers.size() >= options.maxPeers) {
        it->second.reported = true;
        lws_close_reason(wsi, static_cast<lws_close_status>(kWebSocketCloseCode),
                         reinterpret_cast<unsigned char*>(WebSocketCloseText(CloseReason::RelayFull).data()),
                         WebSocketCloseText(CloseReason::RelayFull).size());
        return -1;
      }
      it->second.peer = nextPeer++;
      peers[it->second.peer] = wsi;
      events.push_back(ConnectedEvent(it->second.peer));
      return 0;
    }
    case LWS_CALLBACK_RECEIVE: {
      auto it = connections.find(wsi);
      // Input after a close has begun is dropped, so no Received event follows the Disconnected
      // one.
      if (it == connections.end() || it->second.closing) return 0;
      Connection& c = it->second;
      if (lws_frame_is_binary(wsi) == 0) {
        // Returning 0 keeps the socket open for the outbox and the close frame; -1 would end it
        // here.
        Close(wsi, c, CloseReason::MalformedMessage, true);
        return 0;
      }
      if (lws_is_first_fragment(wsi) != 0) c.partial.clear();
      // The extra byte is the channel's: at 65536 a message may reach 65537 bytes. The check comes
      // before the copy, so `partial` never grows past that.
      if (c.partial.size() + len > options.maxMessageBytes + 1) {
        Close(wsi, c, CloseReason::MalformedMessage, true);
        return 0;
      }
      const auto* bytes = static_cast<const std::uint8_t*>(in);
      c.partial.insert(c.partial.end(), bytes, bytes + len);
      // lws may hand over one frame in several pieces, so a message is whole only when the last
      // fragment has no payload left to come.
      if (lws_is_final_fragment(wsi) == 0 || lws_remaining_packet_payload(wsi) > 0) return 0;
      const std::optional<WebSocketMessage> message = ParseWebSocketMessage(c.partial);
      if (!message) {
        Close(wsi, c, CloseReason::MalformedMessage, true);
        return 0;
      }
      events.push_back(ReceivedEvent(c.peer, *message));
      c.partial.clear();
      return 0;
    }
    case LWS_CALLBACK_SERVER_WRITEABLE: {
      auto it = connections.find(wsi);
      if (it == connections.end()) return -1;
      Connection& c = it->second;
      // Stops when the socket takes no more, so a slow client does not hold up the loop; the rest
      // waits for the next writable callback.
      while (!c.outbox.empty() && lws_send_pipe_choked(wsi) == 0) {
        std::vector<std::uint8_t>& m = c.outbox.front();
        // lws writes the frame header into the LWS_PRE bytes ahead of the payload, so they count
        // neither in the size nor in queuedBytes.
        const std::size_t size = m.size() - LWS_PRE;
        // A failed write ends the connection, and WSI_DESTROY then reports LinkLost unless an
        // event has gone out already.
        if (lws_write(wsi, m.data() + LWS_PRE, size, LWS_WRITE_BINARY) < static_cast<int>(size)) return -1;
        c.queuedBytes -= size;
        c.outbox.pop_front();
      }
      if (!c.outbox.empty()) {
        lws_callback_on_writable(wsi);
        return 0;
      }
      if (c.closing) {
        std::string text = WebSocketCloseText(c.closeReason);
        // Must come before the -1, on which lws closes with the code and text set here.
        lws_close_reason(wsi, static_cast<lws_close_status>(kWebSocketCloseCode),
                         reinterpret_cast<unsigned char*>(text.data()), text.size());
        return -1;
      }
      return 0;
    }
    case LWS_CALLBACK_WS_PEER_INITIATED_CLOSE: {
      auto it = connections.find(wsi);
      // A close begun here has set `reported`, so the peer's answer to it adds no second event.
      if (it != connections.end() && it->second.peer != kNoPeer && !it->second.reported) {
        const auto* data = static_cast<const std::uint8_t*>(in);
        // The code comes high byte first: 0x03 0xE8 gives 1000. The text starts at the third byte,
        // and a body under two bytes counts as a normal close.
        const std::uint16_t code =
            len >= 2 ? static_cast<std::uint16_t>(data[0] << 8 | data[1]) : kWebSocketNormalClose;
        const std::string_view text = len > 2 ? std::string_view(reinterpret_cast<const char*>(data + 2), len - 2) : "";
        events.push_back(DisconnectedEvent(it->second.peer, CloseReasonFromWebSocket(code, text)));
        it->second.reported = true;
      }
      return 0;
    }
    case LWS_CALLBACK_WSI_DESTROY: {
      auto it = connections.find(wsi);
      if (it == connections.end()) return 0;
      Connection& c = it->second;
      // A peer that went without a close from either side is reported as LinkLost. After
      // Disconnect the erase finds nothing, since the slot was freed there.
      if (c.peer != kNoPeer) {
        if (!c.reported) {
          events.push_back(DisconnectedEvent(c.peer, CloseReason::LinkLost));
        }
        peers.erase(c.peer);
      }
      // Comes before the connection is erased, as `c.host` goes with it. Dropping a count of zero
      // keeps the map to hosts with open sockets.
      if (auto h = perHost.find(c.host); h != perHost.end() && --h->second == 0) perHost.erase(h);
      connections.erase(it);
      return 0;
    }
    default: return 0;
  }
}

WebSocketListener::WebSocketListener(const WebSocketListenerOptions& options) : impl_(std::make_unique<Impl>()) {
  impl_->options = options;
  lws_set_log_level(LLL_ERR, nullptr);
  // Clients that name no subprotocol get the first one.
  impl_->protocols[0] = {"skarnhold", &Impl::Callback, 0, options.maxMessageBytes + 1, 0, nullptr, 0};
  lws_context_creation_info info{};
  info.port = options.port;
  info.iface = options.bindHost.c_str();
  info.protocols = impl_->protocols;
  // -1 leaves the process's group and user as they are.
  info.gid = -1;
  info.uid = -1;
  info.user = impl_.get();
  info.timeout_secs = static_cast<unsigned int>(options.handshakeTimeoutSeconds);
  info.options = LWS_SERVER_OPTION_DISABLE_IPV6;
  impl_->context = lws_create_context(&info);
  if (impl_->context == nullptr) throw std::runtime_error("the WebSocket listener cannot start");
  impl_->vhost = lws_get_vhost_by_name(impl_->context, "default");
  // The port is read back because options.port may be 0 for any port; 0 here means nothing
  // listens. The destructor does not run when a constructor throws, so the context is destroyed by
  // hand.
  if (LocalPort() == 0) {
    lws_context_destroy(impl_->context);
    throw std::runtime_error("the WebSocket listener cannot listen on " + options.bindHost + ":" +
                             std::to_string(options.port));
  }
}

// Destroying the context calls Handle for sockets still open, so the Impl must still exist; as a
// member it is freed after this body. Events queued by those calls are never delivered.
WebSocketListener::~WebSocketListener() {
  impl_->events.clear();
  lws_context* context = impl_->context;
  lws_context_destroy(context);
}

// Services the sockets first, so what has just arrived goes out in this call, and appends without
// clearing what `events` holds.
void WebSocketListener::Poll(std::vector<TransportEvent>& events) {
  impl_->Service();
  for (TransportEvent& e : impl_->events) events.push_back(std::move(e));
  impl_->events.clear();
}

// True means queued, not delivered. False means the id is unknown or its connection is closing.
bool WebSocketListener::Send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) {
  auto p = impl_->peers.find(peer);
  if (p == impl_->peers.end()) return false;
  Connection& c = impl_->connections[p->second];
  if (c.closing) return false;
  std::vector<std::uint8_t> framed;
  FrameWebSocketMessage(channel, bytes, framed);
  std::vector<std::uint8_t> m(LWS_PRE + framed.size());
  std::copy(framed.begin(), framed.end(), m.begin() + LWS_PRE);
  c.queuedBytes += framed.size();
  c.outbox.push_back(std::move(m));
  lws_callback_on_writable(p->second);
  return true;
}

// Frees the peer's slot at once, while the socket lives on until its outbox and close frame are
// sent. If it is closing already, Close keeps the earlier reason.
void WebSocketListener::Disconnect(PeerId peer, CloseReason reason) {
  auto p = impl_->peers.find(peer);
  if (p == impl_->peers.end()) return;
  Connection& c = impl_->connections[p->second];
  c.reported = true;  // closed here: no event for it, and none of what it sent is reported
  std::erase_if(impl_->events, [peer](const TransportEvent& e) { return e.peer == peer; });
  impl_->Close(p->second, c, reason, false);
  impl_->peers.erase(p);
}

// Reads as well as writes: events it brings in stay in the Impl until the next Poll.
void WebSocketListener::Flush() { impl_->Service(); }

// Also 0 after Disconnect, even while the outbox is still draining.
std::size_t WebSocketListener::QueuedBytes(PeerId peer) const {
  auto p = impl_->peers.find(peer);
  if (p == impl_->peers.end()) return 0;
  auto c = impl_->connections.find(p->second);
  return c == impl_->connections.end() ? 0 : c->second.queuedBytes;
}

std::string WebSocketListener::PeerAddress(PeerId peer) const {
  auto p = impl_->peers.find(peer);
  if (p == impl_->peers.end()) return {};
  auto c = impl_->connections.find(p->second);
  return c == impl_->connections.end() ? std::string() : c->second.address;
}

// A value outside 1 to 65535, negative ones included, becomes 0 instead of being cut to 16 bits.
std::uint16_t WebSocketListener::LocalPort() const {
  const int port = impl_->vhost != nullptr ? lws_get_vhost_listen_port(impl_->vhost) : 0;
  return port > 0 && port < 65536 ? static_cast<std::uint16_t>(port) : 0;
}

// lws asks for POLLOUT while a writable callback is wanted, so `write` is set just for sockets
// with output or a close to send.
std::vector<WebSocketListener::Handle> WebSocketListener::PollHandles() const {
  std::vector<Handle> handles;
  for (const auto& [fd, events] : impl_->fds) handles.push_back({fd, (events & POLLOUT) != 0});
  return handles;
}

// A peer closed for a malformed message counts until its socket is destroyed; one given to
// Disconnect stops counting at once.
std::size_t WebSocketListener::ConnectedPeers() const { return impl_->peers.size(); }

std::size_t WebSocketListener::OpenSockets() const { return impl_->connections.size(); }

}  // namespace net
