/*
 * Gives clients an ENet transport, which runs over UDP, with default options.
 */
#include "net/transport/client_transport.h"
#include "net/transport/enet_transport.h"

namespace net {

std::unique_ptr<Transport> MakeClientTransport() { return std::make_unique<EnetTransport>(EnetOptions{}); }

}  // namespace net
