#pragma once
// Turns a map data file into MapData. Errors name the file and the field.
#include <optional>
#include <string>
#include <string_view>

#include "content/map_data.h"

namespace engine {
class Data;
}

namespace content {

// `what` names the source in errors (usually the file path).
std::optional<MapData> ReadMap(const engine::Data& data, std::string_view what, std::string* error);
std::optional<MapData> ParseMap(std::string_view json, std::string_view what, std::string* error);

}  // namespace content
