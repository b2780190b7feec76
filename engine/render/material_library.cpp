/*
 * Shares materials by name; an entry stays under the name its material had when added, even if
 * SetName changes that later.
 */
#include "engine/render/material_library.h"

namespace engine {

std::shared_ptr<Material> MaterialLibrary::Add(Material material) {
  auto shared = std::make_shared<Material>(std::move(material));
  materials_[shared->Name()] = shared;
  return shared;
}

std::shared_ptr<Material> MaterialLibrary::Find(std::string_view name) const {
  const auto it = materials_.find(name);
  return it == materials_.end() ? nullptr : it->second;
}

}  // namespace engine
