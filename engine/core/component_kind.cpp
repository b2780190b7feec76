/*
 * Hands out one heap-allocated record per concrete component type, so pointers to a record survive
 * rehashing of the map.
 */
#include "engine/core/component_kind.h"

#include "engine/core/component.h"

namespace engine {

ComponentKind& ComponentKinds::Of(const Component& component) {
  std::unique_ptr<ComponentKind>& kind = kinds_[std::type_index(typeid(component))];
  if (kind == nullptr) kind = std::make_unique<ComponentKind>();
  return *kind;
}

}  // namespace engine
