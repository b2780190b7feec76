/*
 * Stores the requested resolution and quality settings, clamped so that sizes stay positive and
 * the level indexes an existing name.
 */
#include "engine/core/display.h"

#include <algorithm>

namespace engine {

void Display::SetResolution(int width, int height, bool fullScreen) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  fullScreen_ = fullScreen;
}

void Display::SetQualityNames(std::vector<std::string> names) {
  qualityNames_ = std::move(names);
  if (qualityNames_.empty()) qualityNames_.emplace_back("Default");
  // Clamps again because the new list may be shorter: level 4 with three names becomes 2.
  SetQualityLevel(qualityLevel_);
}

void Display::SetQualityLevel(int level) {
  qualityLevel_ = std::clamp(level, 0, static_cast<int>(qualityNames_.size()) - 1);
}

}  // namespace engine
