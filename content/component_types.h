#pragma once
// Registers every component type that the data files may name.
namespace engine {
class ComponentTypes;
}

namespace content {

void RegisterComponentTypes(engine::ComponentTypes& types);

}  // namespace content
