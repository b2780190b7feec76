#pragma once
// Enumerations read from templates arrive as numbers; one outside the enumeration is refused
// with a warning and the field keeps its value.
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/reflect.h"

namespace engine {

template <class E>
void ReflectEnum(Reflector& r, Component& owner, std::string_view name, E& field, E last) {
  int v = static_cast<int>(field);
  r.Field(name, v);
  if (v >= 0 && v <= static_cast<int>(last)) {
    field = static_cast<E>(v);
    return;
  }
  owner.GetEngine().GetLog().Warning(std::string(owner.TypeName()) + "." + std::string(name) + ": " +
                                     std::to_string(v) + " is not one of its values; kept " +
                                     std::to_string(static_cast<int>(field)));
}

}  // namespace engine
