// The relay and three headless clients as processes over UDP on loopback: each player names
// himself, the first creates a room, the others join it from the room list, and all of them pick
// a team on the scoreboard and spawn. Checked through their traces: the feed entries of the team
// choices and the players' property changes.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/data.h"
#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;

using e2e::Child;

std::vector<engine::Data> ReadTrace(const fs::path& path) {
  std::vector<engine::Data> entries;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (auto d = engine::Data::Parse(line)) entries.push_back(std::move(*d));
  return entries;
}

std::string Str(const engine::Data& d, std::string_view key) {
  const engine::Data* v = d.Find(key);
  return v != nullptr && v->IsString() ? v->AsString() : std::string();
}

bool HasFeed(const std::vector<engine::Data>& trace, const std::string& middle, const std::string& right) {
  for (const auto& e : trace)
    if (Str(e, "type") == "feed" && Str(e, "middle") == middle && Str(e, "right") == right) return true;
  return false;
}

// The last "Team" value the trace saw written for the player called `name`; -1 if none.
int LastTeam(const std::vector<engine::Data>& trace, const std::string& name) {
  int team = -1;
  for (const auto& e : trace) {
    if (Str(e, "type") != "player" || Str(e, "name") != name) continue;
    const engine::Data* props = e.Find("props");
    const engine::Data* t = props != nullptr ? props->Find("Team") : nullptr;
    if (t != nullptr && t->IsNumber()) team = static_cast<int>(t->AsNumber());
  }
  return team;
}

bool Spawned(const std::vector<engine::Data>& trace, int team) {
  for (const auto& e : trace) {
    const engine::Data* t = e.Find("team");
    if (Str(e, "type") == "spawn" && t != nullptr && t->IsNumber() && static_cast<int>(t->AsNumber()) == team &&
        Str(e, "point").starts_with(team == 1 ? "TeamASpawn" : "TeamBSpawn"))
      return true;
  }
  return false;
}

bool EnteredMap(const fs::path& trace) {
  for (const auto& e : ReadTrace(trace)) {
    const engine::Data* index = e.Find("index");
    if (Str(e, "type") == "scene" && index != nullptr && index->AsNumber() >= 1) return true;
  }
  return false;
}

bool WaitUntil(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// Saves the player's name in the profile window the first run opens on.
std::string Profile(const std::string& name) {
  return "waitfor \"Player Profile\" 10\nclear 1\ntype 1 \"" + name + "\"\npress \"Save\"\nwaitfor \"Play Now\"\n";
}

class RoomProcesses : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("skarnhold-room-e2e-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::unique_ptr<Child> Client(const std::string& name, const std::string& script, const std::string& relay) {
    const fs::path scriptPath = dir_ / (name + ".script");
    std::ofstream(scriptPath) << script;
    return std::make_unique<Child>(std::vector<std::string>{SKARNHOLD_PATH, "--headless", "--relay", relay, "--store",
                                                            "none", "--seed", std::to_string(name.size() * 7 + 1),
                                                            "--script", scriptPath.string(), "--trace",
                                                            Trace(name).string(), "--max-time", "120"});
  }
  fs::path Trace(const std::string& name) const { return dir_ / (name + ".trace"); }
  fs::path dir_;
};

TEST_F(RoomProcesses, ThreePlayersPickTeamsAndSpawn) {
  Child relay({RELAY_PATH, "--listen", "127.0.0.1:0"});
  ASSERT_TRUE(relay.Started());
  const std::string ready = relay.WaitForLine("listening on ", 10);
  ASSERT_FALSE(ready.empty()) << relay.Output();
  const std::string address = ready.substr(ready.find("listening on ") + 13);

  auto ann = Client("Ann",
                    Profile("Ann") +
                        "press \"Play Now\"\nwaitfor \"Create New Room\" 15\npress \"Create New Room\"\n"
                        "waitfor \"Create\"\nclear 1\ntype 1 \"Processes\"\npress \"Create\"\n"
                        "waitfor \"Swat\" 30\npress \"Swat\"\nwait 30\nquit\n",
                    address);
  ASSERT_TRUE(WaitUntil([&] { return EnteredMap(Trace("Ann")); }, 40)) << ann->Output();
  // Those who join find the room in a fresh list and take the team the balance leaves them.
  const std::string join =
      "press \"Play Now\"\nwaitfor \"Processes\" 20\npress \"Processes\"\nwaitfor \"Connect\"\npress \"Connect\"\n";
  auto ben =
      Client("Ben", Profile("Ben") + join + "waitfor \"Militia\" 30\npress \"Militia\"\nwait 22\nquit\n", address);
  ASSERT_TRUE(WaitUntil([&] { return EnteredMap(Trace("Ben")); }, 40)) << ben->Output();
  auto cid = Client("Cid", Profile("Cid") + join + "waitfor \"Swat\" 30\npress \"Swat\"\nwait 6\nquit\n", address);

  EXPECT_EQ(cid->Wait(90), 0) << cid->Output();
  EXPECT_EQ(ben->Wait(60), 0) << ben->Output();
  EXPECT_EQ(ann->Wait(60), 0) << ann->Output();
  relay.Signal(SIGTERM);
  relay.Wait(10);

  const auto annTrace = ReadTrace(Trace("Ann"));
  const auto cidTrace = ReadTrace(Trace("Cid"));
  // Ann was there for every choice; Cid saw his own.
  EXPECT_TRUE(HasFeed(annTrace, "Ann joined", "Swat"));
  EXPECT_TRUE(HasFeed(annTrace, "Ben joined", "Militia"));
  EXPECT_TRUE(HasFeed(annTrace, "Cid joined", "Swat"));
  EXPECT_TRUE(HasFeed(annTrace, "Ben joined room", ""));
  EXPECT_TRUE(HasFeed(cidTrace, "Cid joined", "Swat"));
  EXPECT_EQ(LastTeam(annTrace, "Ann"), 1);
  EXPECT_EQ(LastTeam(annTrace, "Ben"), 2);
  EXPECT_EQ(LastTeam(annTrace, "Cid"), 1);
  EXPECT_TRUE(Spawned(annTrace, 1));
  EXPECT_TRUE(Spawned(ReadTrace(Trace("Ben")), 2));
  EXPECT_TRUE(Spawned(cidTrace, 1));
}

}  // namespace
