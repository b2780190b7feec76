/*
 * Builds the file locations for a process on this host from a build-time macro, a fixed font
 * directory and environment variables.
 */
#include "platform/host/host_platform.h"

#include <cstdlib>

namespace platform {

std::string BuiltInAssetRoot() { return SKARNHOLD_ASSET_ROOT; }

std::string SystemFontDirectory() { return "/usr/share/fonts/truetype/dejavu"; }

std::string StorePathFor(std::string_view configHome, std::string_view home) {
  std::string base;
  if (!configHome.empty()) {
    base = configHome;
  } else if (!home.empty()) {
    base = std::string(home) + "/.config";
  } else {
    base = ".";
  }
  return base + "/skarnhold/store.txt";
}

std::string UserStorePath() {
  // An unset variable becomes an empty view, since building a string_view from null is undefined;
  // unset and empty therefore take the same fallback.
  const auto read = [](const char* name) -> std::string_view {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string_view(value) : std::string_view();
  };
  return StorePathFor(read("XDG_CONFIG_HOME"), read("HOME"));
}

engine::Platform HostFiles() {
  engine::Platform p;
  p.assetRoot = BuiltInAssetRoot();
  p.fontDirectory = SystemFontDirectory();
  return p;
}

}  // namespace platform
