// Web pages the game asks for reach the desktop's opener as one untouched argument, and
// addresses that are no web page never reach it.
#include "platform/sdl/url_opener.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// The address with the zero byte passes its length, 22, because a plain literal would end at the
// zero and look valid. The last case is 20 characters plus 2100, so it tests length alone: each of
// its characters is allowed.
TEST(UrlOpener, OnlyPrintableWebAddressesAreOpened) {
  const struct {
    std::string url;
    bool openable;
  } cases[] = {
      {"https://example.org/page?a=1&b=$(id)", true},
      {"http://example.org", true},
      {"https://", false},
      {"ftp://example.org/file", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"-https://example.org", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n", false},
      {std::string("https://example.org/\0x", 22), false},
      {"https://example.org/" + std::string(2100, 'a'), false},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::IsOpenableUrl(c.url), c.openable) << c.url.substr(0, 60);
}

// Puts a script named xdg-open ahead of the real one by placing its own directory first on PATH,
// so what the opener launches can be read back from a file.
class FakeOpener : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's in place, so the pattern must be a mutable
    // string.
    std::string pattern = (fs::temp_directory_path() / "skarnhold-opener-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // The stand-in writes its arguments, one per line, where the test reads them.
    const fs::path script = dir_ / "xdg-open";
    // The arguments go to a temporary name that is then renamed, so a reader finds either no file
    // or a complete one, never half a line.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                          << (dir_ / "args").string() << ".tmp\"\nmv \"" << (dir_ / "args").string() << ".tmp\" \""
                          << (dir_ / "args").string() << "\"\n";
    fs::permissions(script, fs::perms::owner_all);
    const char* path = getenv("PATH");
    oldPath_ = path != nullptr ? path : "";
    setenv("PATH", (dir_.string() + ":" + oldPath_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // The opener runs as a separate process, so its file is polled for. After 20 seconds a sentence
  // is returned instead, which fails the caller's comparison and shows up in its message.
  std::string WaitForArgs() const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
      std::ifstream in(dir_ / "args");
      if (in) {
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "(the opener never ran)";
  }
  fs::path dir_;
  std::string oldPath_;
};

TEST_F(FakeOpener, TheAddressIsOneArgumentNoShellReads) {
  platform::UrlOpener opener;
  const std::string url = "https://example.org/x?q=$(touch${IFS}pwned)&r=`id`;echo|'\"";
  std::string error;
  ASSERT_TRUE(opener.Open(url, &error)) << error;
  // The newline comes from the script's printf, one per argument. An address split in two would
  // show as two lines.
  EXPECT_EQ(WaitForArgs(), url + "\n");
  EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(FakeOpener, ARefusedAddressStartsNothingAndSaysWhy) {
  platform::UrlOpener opener;
  std::string error;
  EXPECT_FALSE(opener.Open("file:///etc/passwd", &error));
  EXPECT_NE(error.find("not an http or https address"), std::string::npos) << error;
  // An absence cannot be waited for, so a wrongly started script gets a moment to leave its file.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(dir_ / "args"));
}

}  // namespace
