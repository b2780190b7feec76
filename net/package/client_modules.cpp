/*
 * Emplaces the network client in an engine and registers the identity component type; the second
 * step can also be called by itself.
 */
#include "net/package/client_modules.h"

#include "engine/core/engine.h"
#include "engine/core/object_template.h"
#include "net/package/network_client.h"
#include "net/package/network_identity.h"

namespace net {

void InstallClientModules(engine::Engine& engine) {
  engine.Emplace<NetworkClient>();
  RegisterPackageTypes(engine.Types());
}

void RegisterPackageTypes(engine::ComponentTypes& types) { types.Register<NetworkIdentity>(); }

}  // namespace net
