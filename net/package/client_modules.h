#pragma once
// The client package's modules, created in one call by a composition root: the network client
// (which registers the network identity's component type).
namespace engine {
class Engine;
}

namespace net {

void InstallClientModules(engine::Engine& engine);

}  // namespace net
