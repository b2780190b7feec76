// The host's paths: where the player's store goes, and the files a test rig starts from.
#include "platform/host/host_platform.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// An empty string stands for a directory that is not set. A config directory is used as given,
// while the home directory gets /.config added; with neither, the path is relative to the working
// directory.
TEST(HostPlatform, TheStoreGoesUnderTheConfigDirectoryThenHomeThenHere) {
  struct Case {
    const char* configHome;
    const char* home;
    const char* path;
  };
  const Case cases[] = {
      {"/cfg", "/home/p", "/cfg/skarnhold/store.txt"},
      {"", "/home/p", "/home/p/.config/skarnhold/store.txt"},
      {"", "", "./skarnhold/store.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::StorePathFor(c.configHome, c.home), c.path) << c.configHome;
}

// An empty store path keeps the store in memory, so runs leave nothing behind. The two file checks
// look at the real disk, so they need the content and the font installed.
TEST(HostPlatform, TheRigsFilesAreTheBuiltInContentAndTheSystemFontsWithTheStoreInMemory) {
  const engine::Platform files = platform::HostFiles();
  EXPECT_TRUE(std::filesystem::is_regular_file(files.assetRoot + "/game.json")) << files.assetRoot;
  EXPECT_TRUE(std::filesystem::is_regular_file(files.fontDirectory + "/DejaVuSans.ttf")) << files.fontDirectory;
  EXPECT_TRUE(files.storePath.empty());
  EXPECT_EQ(files.clock, nullptr);
}

}  // namespace
