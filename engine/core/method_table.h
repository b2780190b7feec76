#pragma once
// Methods of a component that can be called by name (delayed and repeating invocations).
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class MethodTable {
 public:
  void Add(std::string name, std::function<void()> method) {
    methods_.emplace_back(std::move(name), std::move(method));
  }
  const std::function<void()>* Find(std::string_view name) const {
    for (const auto& [n, m] : methods_)
      if (n == name) return &m;
    return nullptr;
  }

 private:
  std::vector<std::pair<std::string, std::function<void()>>> methods_;
};

}  // namespace engine
