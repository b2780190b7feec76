// The relay and six headless bots, each its own process, over UDP on loopback: the first creates
// the room it was told to join, the others find it in the room list, and all of them take a side
// on the scoreboard, spawn and fight until their time is up. Checked through their traces: every
// bot spawned, and every trace shows kills.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/data.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using e2e::Child;

constexpr int kBots = 6;

struct Trace {
  std::vector<engine::Data> entries;
  explicit Trace(const fs::path& path) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
      if (auto d = engine::Data::Parse(line)) entries.push_back(std::move(*d));
  }
  static std::string Str(const engine::Data& d, std::string_view key) {
    const engine::Data* v = d.Find(key);
    return v != nullptr && v->IsString() ? v->AsString() : std::string();
  }
  int Count(std::string_view type) const {
    int n = 0;
    for (const auto& e : entries) n += Str(e, "type") == type ? 1 : 0;
    return n;
  }
  // The feed's "<name> joined room" entries.
  std::set<std::string> Arrivals() const {
    std::set<std::string> out;
    for (const auto& e : entries) {
      const std::string text = Str(e, "middle");
      if (Str(e, "type") == "feed" && text.ends_with(" joined room")) out.insert(text.substr(0, text.size() - 12));
    }
    return out;
  }
  // Feed entries of kills: the killer on the left, the victim on the right.
  int Kills() const {
    int n = 0;
    for (const auto& e : entries)
      n += Str(e, "type") == "feed" && !Str(e, "left").empty() && !Str(e, "right").empty() ? 1 : 0;
    return n;
  }
  bool InMap() const {
    for (const auto& e : entries) {
      const engine::Data* index = e.Find("index");
      if (Str(e, "type") == "scene" && index != nullptr && index->AsNumber() >= 1) return true;
    }
    return false;
  }
};

class BotProcesses : public ::testing::Test {
 protected:
  std::unique_ptr<Child> Bot(int n, const std::string& relay, double seconds) {
    return std::make_unique<Child>(std::vector<std::string>{
        SKARNHOLD_PATH, "--headless", "--bot", "--skill", std::to_string(1 + n % 5), "--name", Name(n), "--room",
        "Bot Processes", "--relay", relay, "--store", "none", "--seed", std::to_string(100 + n), "--trace",
        TracePath(n).string(), "--max-time", std::to_string(seconds)});
  }
  static std::string Name(int n) { return "Bot" + std::to_string(n); }
  fs::path TracePath(int n) const { return dir_ / (Name(n) + ".trace"); }
  e2e::ScratchDir dir_{"skarnhold-bots-e2e"};
};

bool WaitUntil(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

TEST_F(BotProcesses, SixBotsMeetTakeSidesAndKill) {
  Child relay({RELAY_PATH, "--listen", "127.0.0.1:0"});
  ASSERT_TRUE(relay.Started());
  const std::string ready = relay.WaitForLine("listening on ", 10);
  const std::size_t at = ready.find("listening on ");
  ASSERT_NE(at, std::string::npos) << relay.Output();
  const std::string address = ready.substr(at + 13);

  std::vector<std::unique_ptr<Child>> bots;
  bots.push_back(Bot(1, address, 40));
  ASSERT_TRUE(WaitUntil([&] { return Trace(TracePath(1)).InMap(); }, 30)) << bots[0]->Output();
  for (int n = 2; n <= kBots; ++n) bots.push_back(Bot(n, address, 30));
  for (int n = kBots; n >= 1; --n)
    EXPECT_EQ(bots[static_cast<std::size_t>(n - 1)]->Wait(90), 0) << bots[static_cast<std::size_t>(n - 1)]->Output();
  relay.Signal(SIGTERM);
  relay.Wait(10);

  const Trace first(TracePath(1));
  std::set<std::string> everyone;
  for (int n = 1; n <= kBots; ++n) everyone.insert(Name(n));
  EXPECT_EQ(first.Arrivals(), everyone);
  for (int n = 1; n <= kBots; ++n) {
    const Trace trace(TracePath(n));
    EXPECT_GE(trace.Count("spawn"), 1) << Name(n);
    EXPECT_GE(trace.Count("soldier"), 50) << Name(n);  // it lived and was traced for seconds
    EXPECT_GE(trace.Kills(), 1) << Name(n);
  }
}

}  // namespace
