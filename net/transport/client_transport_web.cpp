/*
 * Gives clients a WebSocket transport, for builds that run in a browser.
 */
#include "net/transport/client_transport.h"
#include "net/transport/websocket_transport.h"

namespace net {

std::unique_ptr<Transport> MakeClientTransport() { return std::make_unique<WebSocketTransport>(); }

}  // namespace net
