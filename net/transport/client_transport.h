#pragma once
// The transport a client reaches the relay with when nothing else is set: UDP on a desktop,
// WebSocket in a browser (the build picks the implementation).
#include <memory>

#include "net/transport/transport.h"

namespace net {

std::unique_ptr<Transport> MakeClientTransport();

}  // namespace net
