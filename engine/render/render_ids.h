#pragma once
// Handles of the shared render resources of one engine instance. None (0) names nothing; a
// handle stays valid for the life of its library, and replacing a resource by name keeps it.
#include <cstdint>

namespace engine {

enum class MeshId : std::uint32_t { None = 0 };
enum class TextureId : std::uint32_t { None = 0 };

}  // namespace engine
