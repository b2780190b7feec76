// The persistent key-value store: round trips, atomic replacement, and damaged files.
#include "engine/store/key_value_store.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace {

namespace fs = std::filesystem;
using engine::KeyValueStore;

// Gives each test an empty directory, a store path inside it that does not exist yet, and a log
// whose lines the test can count.
class Store : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep parallel runs apart. An earlier process may have had the
    // same id, so leftovers are removed first; otherwise FilesInDir would count them.
    dir = fs::path(testing::TempDir()) /
          ("kv-" + std::to_string(::getpid()) + "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = (dir / "store.txt").string();
    log.SetEcho(false);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Binary mode compares files byte for byte. A file that cannot be opened reads as empty text, so
  // callers first make sure a save succeeded.
  static std::string Read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void Write(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  // Counts the direct entries of the directory, subdirectories included, without descending into
  // them.
  std::size_t FilesInDir() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
  }
  // Compared with log.Lines().size(), this shows whether something other than warnings was logged.
  int Warnings() const {
    int n = 0;
    for (const auto& line : log.Lines()) n += line.level == engine::Log::Level::Warning;
    return n;
  }

  fs::path dir;
  std::string path;
  engine::Log log;
};

TEST_F(Store, AnyKeyAndValueRoundTripsThroughTheFile) {
  // These hold the characters the file format uses itself: '=' ends the key, a newline ends the
  // record and a backslash starts an escape. The nul string needs its length, 3 + 1 + 4 = 8,
  // because construction from a plain literal would stop at the nul.
  const std::string awkward[] = {"PlayerName",
                                 "a=b",
                                 "quote\"s",
                                 "two\nlines",
                                 "back\\slash\\",
                                 "cr\r",
                                 "Ünïcødé ☃",
                                 std::string("nul\0byte", 8),
                                 "",
                                 "=\\=\\n"};
  {
    // The inner scope destroys this store, so the values read further down can come from the file
    // alone.
    KeyValueStore s(path, &log);
    for (const std::string& k : awkward) s.SetString(k, k + "=" + k);
    s.SetInt("int min", INT_MIN);
    s.SetInt("int max", INT_MAX);
    // The floats are compared exactly after loading, so their text must carry enough digits to
    // give back the same bits. 0.1f has no exact binary form and would expose a rounded one.
    s.SetFloat("tenth", 0.1f);
    s.SetFloat("tiny", -1.5e-30f);
    ASSERT_TRUE(s.Save());
  }
  // The first store was opened before the file existed and logged a warning about it. Clearing
  // that lets the next check show that loading a good file logs nothing.
  log.Clear();
  KeyValueStore s(path, &log);
  EXPECT_TRUE(log.Lines().empty());
  for (const std::string& k : awkward) EXPECT_EQ(s.GetString(k), k + "=" + k) << k;
  EXPECT_EQ(s.GetInt("int min"), INT_MIN);
  EXPECT_EQ(s.GetInt("int max"), INT_MAX);
  EXPECT_EQ(s.GetFloat("tenth"), 0.1f);
  EXPECT_EQ(s.GetFloat("tiny"), -1.5e-30f);
}

TEST_F(Store, TypesAndFallbacksAreKeptApart) {
  KeyValueStore s;  // memory only
  s.SetInt("Quality", 3);
  EXPECT_EQ(s.GetInt("Quality"), 3);
  // Getters do not convert between types: asking for a float where an integer is stored returns
  // the fallback, 0.5, not 3.
  EXPECT_EQ(s.GetFloat("Quality", 0.5f), 0.5f);  // stored as an integer
  EXPECT_EQ(s.GetString("Quality", "none"), "none");
  EXPECT_EQ(s.GetInt("Missing", -1), -1);
  // Setting a key again may change its type; the float takes the integer's place.
  s.SetFloat("Quality", 1.5f);
  EXPECT_EQ(s.GetFloat("Quality"), 1.5f);
  EXPECT_TRUE(s.HasKey("Quality"));
  s.DeleteKey("Quality");
  EXPECT_FALSE(s.HasKey("Quality"));
  EXPECT_TRUE(s.Save());  // nothing to write
}

TEST_F(Store, MissingUnreadableOrDamagedFilesGiveAnEmptyStoreAndOneWarning) {
  Write((dir / "damaged.txt").string(), "skarnhold-store 1\ns PlayerName=Ann\n");  // cut before its end line
  fs::create_directories(dir / "a directory");
  for (const fs::path& p : {dir / "missing.txt", dir / "damaged.txt", dir / "a directory"}) {
    // Cleared for each path, so the single line counted below belongs to this one constructor
    // call.
    log.Clear();
    KeyValueStore s(p.string(), &log);
    EXPECT_FALSE(s.HasKey("PlayerName")) << p;
    EXPECT_EQ(log.Lines().size(), 1u) << p;
    EXPECT_EQ(Warnings(), 1) << p;
  }
  // The damaged file is replaced by the next save, not mended by guesswork.
  KeyValueStore s((dir / "damaged.txt").string(), &log);
  s.SetString("PlayerName", "Bo");
  ASSERT_TRUE(s.Save());
  // Read through a fresh store, so "Bo" comes from the disk and not from the memory of s.
  EXPECT_EQ(KeyValueStore((dir / "damaged.txt").string(), &log).GetString("PlayerName"), "Bo");
}

TEST_F(Store, DecodeRefusesDamagedText) {
  // A valid text has the header line, one "type key=value" line per entry, and an end line with
  // the number of entries, closed by a newline. Each case spoils one part and leaves the rest
  // right: the duplicate key case says "end 2" for its two lines, so the count cannot be what
  // refuses it. The error column holds a fragment of the message, not the whole.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "line 1: empty file"},
      {"other format\nend 0\n", "line 1: not a store file"},
      {"skarnhold-store 1\ni n=12x\nend 1\n", "line 2: bad integer"},
      {"skarnhold-store 1\nf n=\nend 1\n", "line 2: bad float"},
      {"skarnhold-store 1\ns a=b=c\nend 1\n", "unescaped '='"},
      {"skarnhold-store 1\ns a\\q=b\nend 1\n", "unknown escape"},
      {"skarnhold-store 1\ns ab\nend 1\n", "missing '='"},
      {"skarnhold-store 1\nx a=b\nend 1\n", "unknown type"},
      {"skarnhold-store 1\ni a=1\ni a=2\nend 2\n", "line 3: the key appears twice"},
      {"skarnhold-store 1\ni a=1\nend 2\n", "the end line does not match"},
      {"skarnhold-store 1\ni a=1\nend 1", "the line is cut off"},
      {"skarnhold-store 1\nend 0\ni a=1\n", "text after the end line"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(KeyValueStore::Decode(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
  }
  // A store without entries is valid, unlike the empty text in the first case, and the error
  // pointer may be null.
  EXPECT_TRUE(KeyValueStore::Decode(KeyValueStore::Encode({}), nullptr));
}

TEST_F(Store, APreviousFileSurvivesASaveThatCannotComplete) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "the web runtime accepts a file size limit and ignores it";
#endif
  KeyValueStore s(path, &log);
  s.SetString("PlayerName", "Ann");
  ASSERT_TRUE(s.Save());
  const std::string before = Read(path);

  // Cap the size of files this process may write, so the new contents cannot all be written.
  std::signal(SIGXFSZ, SIG_IGN);
  // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored the write fails with an error instead, and Save can report it.
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
  // soft one again without special rights.
  rlimit small = old;
  // 64 bytes is far below the 4096-character value set next, so the write is bound to fail
  // partway.
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  s.SetString("PlayerName", std::string(4096, 'x'));
  const bool saved = s.Save();
  // The limit covers the whole process, so it is restored before the checks, which may end the
  // test early or write output of their own.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);

  EXPECT_FALSE(saved);
  EXPECT_TRUE(log.Contains("cannot save"));
  EXPECT_EQ(Read(path), before);
  EXPECT_EQ(FilesInDir(), 1u);  // the temporary file was removed
  EXPECT_EQ(KeyValueStore(path, &log).GetString("PlayerName"), "Ann");
  EXPECT_TRUE(s.Save());  // the change is still pending and goes out once it can
  EXPECT_EQ(KeyValueStore(path, &log).GetString("PlayerName").size(), 4096u);
}

TEST_F(Store, SavingMakesTheDirectoryOrSaysWhyItCannot) {
  // Neither "a" nor "b" exists yet, so Save has to create both levels.
  const std::string nested = (dir / "a" / "b" / "store.txt").string();
  KeyValueStore s(nested, &log);
  s.SetInt("MouseSensitivity", 5);
  EXPECT_TRUE(s.Save());
  EXPECT_EQ(KeyValueStore(nested, &log).GetInt("MouseSensitivity"), 5);

  // A regular file stands where a directory would be needed, so creating the parent must fail.
  Write((dir / "file").string(), "not a directory");
  KeyValueStore blocked((dir / "file" / "store.txt").string(), &log);
  blocked.SetInt("x", 1);
  // Drops whatever the constructor logged, so the one line counted is from Save.
  log.Clear();
  EXPECT_FALSE(blocked.Save());
  EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(Store, TheEngineLoadsItsStoreAndSavesItWhenItEnds) {
  // Encode writes the starting file, which keeps this test independent of the format's details.
  Write(path, KeyValueStore::Encode({{"SelectedMap", KeyValueStore::Value(std::string("Harbor"))}}));
  {
    // Save is not called here. Leaving the scope destroys the engine, and that alone has to bring
    // "Depot" to the file in place of "Harbor".
    engine::Engine e({.platform = {.storePath = path}, .echoLog = false});
    EXPECT_EQ(e.Store().GetString("SelectedMap"), "Harbor");
    e.Store().SetString("SelectedMap", "Depot");
  }
  EXPECT_EQ(KeyValueStore(path, &log).GetString("SelectedMap"), "Depot");
}

}  // namespace
