#pragma once
// Where a desktop or headless process on this host finds its files: the asset root this program
// was built with, the system's font faces and the player's store under the user's configuration
// directory. The apps fill the engine's platform from here; the test rigs take the files and
// keep the store in memory.
#include <string>
#include <string_view>

#include "engine/core/platform.h"

namespace platform {

// The content directory this program was built with.
std::string BuiltInAssetRoot();
// The directory of the default font family's faces.
std::string SystemFontDirectory();
// $XDG_CONFIG_HOME/skarnhold/store.txt, else $HOME/.config/skarnhold/store.txt, else
// ./skarnhold/store.txt.
std::string UserStorePath();
// The same from the two variables' values (empty: unset).
std::string StorePathFor(std::string_view configHome, std::string_view home);

// The built-in asset root and the system's fonts, with the store in memory and no clock: what a
// test rig or the bench starts from.
engine::Platform HostFiles();

}  // namespace platform
