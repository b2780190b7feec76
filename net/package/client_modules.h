#pragma once
// The client package's modules, created in one call by a composition root (the network client),
// and its component types (the network identity), registered where templates may name them.
namespace engine {
class ComponentTypes;
class Engine;
}  // namespace engine

namespace net {

// Creates the modules and registers the package's component types with the engine.
void InstallClientModules(engine::Engine& engine);
void RegisterPackageTypes(engine::ComponentTypes& types);

}  // namespace net
