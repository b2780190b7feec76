#include "net/package/client_modules.h"

#include "engine/core/engine.h"
#include "net/package/network_client.h"

namespace net {

void InstallClientModules(engine::Engine& engine) { engine.Emplace<NetworkClient>(); }

}  // namespace net
