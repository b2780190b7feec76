#pragma once
// The shared materials of one engine instance by name, for templates and map data to name.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/render/material.h"

namespace engine {

class MaterialLibrary {
 public:
  // Adds a material under its name, replacing the entry of the same name (renderers that wear
  // the old one keep it).
  std::shared_ptr<Material> Add(Material material);
  std::shared_ptr<Material> Find(std::string_view name) const;
  std::size_t Count() const { return materials_.size(); }

 private:
  std::map<std::string, std::shared_ptr<Material>, std::less<>> materials_;
};

}  // namespace engine
