#pragma once
// Turns a map data file into MapData. Errors name the file and the field.
#include <optional>
#include <string>
#include <string_view>

#include "content/map_data.h"

namespace engine {
class ComponentTypes;
class Data;
}  // namespace engine

namespace content {

// `what` names the source in errors (usually the file path). With `types`, the components of the
// map's further objects must be of known types.
[[nodiscard]] std::optional<MapData> ReadMap(const engine::Data& data, std::string_view what, std::string* error,
                                             const engine::ComponentTypes* types = nullptr);
[[nodiscard]] std::optional<MapData> ParseMap(std::string_view json, std::string_view what, std::string* error,
                                              const engine::ComponentTypes* types = nullptr);

}  // namespace content
