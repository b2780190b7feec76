#pragma once
// Object trees written as data: the format of templates and of the objects a scene file places.
//
//   {"name": "BuySpot", "tag": "Untagged", "layer": 0, "active": true,
//    "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
//    "components": [{"type": "AmmoSpot", "enabled": true, "fields": {"price": 10}}],
//    "children": [ ...objects... ]}
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/object_template.h"

namespace engine {
class ComponentTypes;
class Data;
}  // namespace engine

namespace content {

// With `types`, every component type must be registered there.
[[nodiscard]] std::optional<engine::ObjectSpec> ReadObject(const engine::Data& data, std::string_view what,
                                                           const engine::ComponentTypes* types, std::string* error);

}  // namespace content
