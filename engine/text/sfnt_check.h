#pragma once
// Checks the table directory of a TrueType/OpenType file before the rasteriser reads it: the
// rasteriser trusts every offset in the file, so a damaged or hostile file must be refused here.
#include <cstdint>
#include <string>
#include <vector>

namespace engine::text {

// Returns true when the tables the rasteriser uses lie inside the file and agree with each
// other; otherwise false and a reason in `error`. Glyph outlines themselves are not checked.
[[nodiscard]] bool CheckSfnt(const std::vector<std::uint8_t>& bytes, std::string* error);

}  // namespace engine::text
