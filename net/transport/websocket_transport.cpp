/*
 * Runs each connection over a browser WebSocket. Connect creates the socket and registers
 * callbacks, which do not call the user but append events to the shared inbox; Poll later moves
 * those events out and drops the ones whose link has gone. A link that ends by itself stays in the
 * map until Poll reaches its Disconnected event, while Disconnect removes it at once and leaves no
 * event behind.
 */
#include "net/transport/websocket_transport.h"

#include <emscripten/websocket.h>

#include "net/transport/websocket_frame.h"

namespace net {

// Held through a unique_ptr because the callbacks keep its raw address, which must not change
// while the map does.
struct WebSocketTransport::Link {
  PeerId peer = kNoPeer;
  EMSCRIPTEN_WEBSOCKET_T socket = 0;
  std::string address;
  bool open = false;
  bool ended = false;  // a Disconnected event is queued: nothing more is reported
  // Where the callbacks put what arrives; shared so that a callback after the transport is gone
  // finds no link (the callbacks are removed first, but the queue outlives nothing it needs).
  std::shared_ptr<std::vector<TransportEvent>> inbox;
};

namespace {

using Link = WebSocketTransport::Link;

EM_BOOL OnOpen(int, const EmscriptenWebSocketOpenEvent*, void* user) {
  auto* link = static_cast<Link*>(user);
  link->open = true;
  link->inbox->push_back(ConnectedEvent(link->peer));
  return EM_TRUE;
}

EM_BOOL OnMessage(int, const EmscriptenWebSocketMessageEvent* e, void* user) {
  auto* link = static_cast<Link*>(user);
  // The close requested below, or messages already on their way, can still call back; without this
  // check the peer could get events after its Disconnected one.
  if (link->ended) return EM_TRUE;
  const std::optional<WebSocketMessage> message =
      e->isText ? std::nullopt : ParseWebSocketMessage({e->data, e->numBytes});
  // Text or an unframed message is not the relay's: the link cannot be trusted after it.
  if (!message) {
    emscripten_websocket_close(link->socket, kWebSocketCloseCode,
                               WebSocketCloseText(CloseReason::RemoteMalformed).c_str());
    link->inbox->push_back(DisconnectedEvent(link->peer, CloseReason::RemoteMalformed));
    // Makes Send fail from now on, although the link remains until Poll takes the event.
    link->open = false;
    link->ended = true;
    return EM_TRUE;
  }
  link->inbox->push_back(ReceivedEvent(link->peer, *message));
  return EM_TRUE;
}

EM_BOOL OnClose(int, const EmscriptenWebSocketCloseEvent* e, void* user) {
  auto* link = static_cast<Link*>(user);
  if (link->ended) return EM_TRUE;
  // A socket that closes before it ever opened counts as refused, whatever its close code says.
  const CloseReason reason = link->open ? CloseReasonFromWebSocket(e->code, e->reason) : CloseReason::Refused;
  // None stands only for a clean close: if the code and text give None but the browser reports the
  // close as unclean, the reason becomes LinkLost.
  link->inbox->push_back(
      DisconnectedEvent(link->peer, reason == CloseReason::None && !e->wasClean ? CloseReason::LinkLost : reason));
  link->open = false;
  link->ended = true;
  return EM_TRUE;
}

// The callbacks go before the socket, so that none can run with the address of a Link about to be
// freed. The caller erases the link afterwards.
void Forget(Link& link) {
  emscripten_websocket_set_onopen_callback(link.socket, nullptr, nullptr);
  emscripten_websocket_set_onmessage_callback(link.socket, nullptr, nullptr);
  emscripten_websocket_set_onclose_callback(link.socket, nullptr, nullptr);
  emscripten_websocket_delete(link.socket);
}

}  // namespace

WebSocketTransport::WebSocketTransport() : inbox_(std::make_shared<std::vector<TransportEvent>>()) {}

WebSocketTransport::~WebSocketTransport() {
  for (auto& [peer, link] : links_) {
    emscripten_websocket_close(link->socket, kWebSocketCloseCode, WebSocketCloseText(CloseReason::ClientLeft).c_str());
    Forget(*link);
  }
}

PeerId WebSocketTransport::Connect(std::string_view host, std::uint16_t port) {
  // These characters would change how the URL is split: with "a/b" as host, the port would end up
  // in the path. Refused here, the attempt uses up no peer number.
  if (host.empty() || port == 0 || host.find_first_of("/ ?#@") != std::string_view::npos) return kNoPeer;
  auto link = std::make_unique<Link>();
  link->peer = nextPeer_++;
  link->inbox = inbox_;
  // An address with colons needs brackets to keep the port apart: "::1" and 80 become "[::1]:80".
  const bool ipv6 = host.find(':') != std::string_view::npos;
  link->address = (ipv6 ? "[" + std::string(host) + "]" : std::string(host)) + ":" + std::to_string(port);
  const std::string url = "ws://" + link->address + "/";
  EmscriptenWebSocketCreateAttributes attributes;
  emscripten_websocket_init_create_attributes(&attributes);
  // Only the pointer is stored, so url must live until the socket has been created.
  attributes.url = url.c_str();
  attributes.protocols = nullptr;
  attributes.createOnMainThread = EM_TRUE;
  link->socket = emscripten_websocket_new(&attributes);
  if (link->socket <= 0) return kNoPeer;
  emscripten_websocket_set_onopen_callback(link->socket, link.get(), OnOpen);
  emscripten_websocket_set_onmessage_callback(link->socket, link.get(), OnMessage);
  emscripten_websocket_set_onclose_callback(link->socket, link.get(), OnClose);
  const PeerId peer = link->peer;
  links_.emplace(peer, std::move(link));
  return peer;
}

void WebSocketTransport::Poll(std::vector<TransportEvent>& events) {
  for (TransportEvent& e : *inbox_) {
    if (e.kind == TransportEvent::Kind::Disconnected) {
      auto it = links_.find(e.peer);
      // Also skips whatever the inbox still holds for a peer after its Disconnected event, as that
      // event erased the link.
      if (it == links_.end()) continue;  // closed here: no event for it
      Forget(*it->second);
      links_.erase(it);
    } else if (!links_.contains(e.peer)) {
      continue;
    }
    events.push_back(std::move(e));
  }
  inbox_->clear();
}

bool WebSocketTransport::Send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) {
  auto it = links_.find(peer);
  if (it == links_.end() || !it->second->open) return false;
  // Reusing scratch_ keeps its capacity, so most sends need no allocation once it has grown.
  FrameWebSocketMessage(channel, bytes, scratch_);
  return emscripten_websocket_send_binary(it->second->socket, scratch_.data(),
                                          static_cast<std::uint32_t>(scratch_.size())) == EMSCRIPTEN_RESULT_SUCCESS;
}

void WebSocketTransport::Disconnect(PeerId peer, CloseReason reason) {
  auto it = links_.find(peer);
  if (it == links_.end()) return;
  // The browser sends what was queued before the close frame.
  emscripten_websocket_close(it->second->socket, kWebSocketCloseCode, WebSocketCloseText(reason).c_str());
  Forget(*it->second);
  links_.erase(it);
}

std::size_t WebSocketTransport::QueuedBytes(PeerId peer) const {
  auto it = links_.find(peer);
  if (it == links_.end()) return 0;
  unsigned long long amount = 0;
  emscripten_websocket_get_buffered_amount(it->second->socket, &amount);
  // Both channels share the socket, so this counts unreliable messages too, with their channel
  // bytes.
  return static_cast<std::size_t>(amount);
}

std::string WebSocketTransport::PeerAddress(PeerId peer) const {
  auto it = links_.find(peer);
  return it == links_.end() ? std::string() : it->second->address;
}

}  // namespace net
