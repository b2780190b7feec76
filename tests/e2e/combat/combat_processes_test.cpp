// The relay and three headless clients as processes over UDP on loopback. Ann (Swat) walks down
// from the dock, waits until Ben's soldier (Militia) stands where he walked to, aims at it and
// fires her rifle until he falls; Cid watches from the scoreboard. Checked through their traces,
// once all of it has happened: Ann's shots and hits, the third-person shots the other two peers
// played, and the kill as each of them counted it, with the killer's cash and feed entry and the
// victim's death camera and respawn.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/data.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using e2e::Child;

// Where the two soldiers meet on Harbour: open ground between the containers, 14 units apart.
constexpr const char* kBenStands = "8 -8";

std::string Str(const engine::Data& d, std::string_view key) {
  const engine::Data* v = d.Find(key);
  return v != nullptr && v->IsString() ? v->AsString() : std::string();
}

int Int(const engine::Data& d, std::string_view key, int otherwise = -1) {
  const engine::Data* v = d.Find(key);
  return v != nullptr && v->IsNumber() ? static_cast<int>(v->AsNumber()) : otherwise;
}

struct Trace {
  std::vector<engine::Data> entries;
  explicit Trace(const fs::path& path) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
      if (auto d = engine::Data::Parse(line)) entries.push_back(std::move(*d));
  }
  std::vector<const engine::Data*> Of(std::string_view type) const {
    std::vector<const engine::Data*> out;
    for (const auto& e : entries)
      if (Str(e, "type") == type) out.push_back(&e);
    return out;
  }
  // Ann's kill of Ben, as this peer saw it.
  int KillsOfBen() const {
    int n = 0;
    for (const engine::Data* e : Of("kill"))
      n += Str(*e, "killerName") == "Ann" && Str(*e, "victimName") == "Ben" ? 1 : 0;
    return n;
  }
  // The last value the trace saw of a player's property (or of the room's, for an empty name).
  int Last(const std::string& player, std::string_view key) const {
    int value = 0;
    for (const auto& e : entries) {
      const bool room = player.empty() && Str(e, "type") == "room";
      if (!room && !(Str(e, "type") == "player" && Str(e, "name") == player)) continue;
      if (const engine::Data* props = e.Find("props"); props != nullptr) value = Int(*props, key, value);
    }
    return value;
  }
  // Index of the first entry of `type` from `from` on, or -1.
  int Find(std::string_view type, int from = 0) const {
    for (std::size_t i = static_cast<std::size_t>(std::max(from, 0)); i < entries.size(); ++i)
      if (Str(entries[i], "type") == type) return static_cast<int>(i);
    return -1;
  }
};

bool WaitUntil(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

std::string Profile(const std::string& name) {
  return "waitfor \"Player Profile\" 10\nclear 1\ntype 1 \"" + name + "\"\npress \"Save\"\nwaitfor \"Play Now\"\n";
}

const std::string kJoin =
    "press \"Play Now\"\nwaitfor \"Duel\" 20\npress \"Duel\"\nwaitfor \"Connect\"\npress \"Connect\"\n";

// The fight, played once per run of the suite; the cases read the traces it left.
class CombatProcesses : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = std::make_unique<e2e::ScratchDir>("skarnhold-combat-e2e");
    dir_ = scratch_->Path();
    Child relay({RELAY_PATH, "--listen", "127.0.0.1:0"});
    const std::string ready = relay.Started() ? relay.WaitForLine("listening on ", 10) : std::string();
    const std::size_t at = ready.find("listening on ");
    if (at == std::string::npos) {
      failure_ = "the relay did not start: " + relay.Output();
      return;
    }
    const std::string address = ready.substr(at + 13);
    // The scripts end when the test has seen what it waits for (or after a generous while).
    const std::string stay = "wait 150\nquit\n";
    auto ann = Client("Ann",
                      Profile("Ann") +
                          "press \"Play Now\"\nwaitfor \"Create New Room\" 15\npress \"Create New Room\"\n"
                          "waitfor \"Create\"\nclear 1\ntype 1 \"Duel\"\npress \"Create\"\n"
                          "waitplayers 3 40\nwaitfor \"Swat\" 30\npress \"Swat\"\n"
                          // Down the dock's ramp to the open ground.
                          "walkto -26 -21 30\nwalkto -26 -9 15\nwalkto -6 -8 15\n"
                          "waitnear \"Ben\" " +
                          std::string(kBenStands) +
                          " 30\naimat \"Ben\" 5\n"
                          "hold \"Fire button icon\" 2\n" +
                          stay,
                      address);
    if (!WaitUntil(
            [] { return Trace(TracePath("Ann")).Find("scene") >= 0 && Trace(TracePath("Ann")).Find("room") >= 0; },
            40)) {
      failure_ = "Ann did not get into a room: " + ann->Output();
      return;
    }
    auto ben = Client("Ben",
                      Profile("Ben") + kJoin + "waitfor \"Militia\" 30\npress \"Militia\"\nwalkto 20 6 30\nwalkto " +
                          kBenStands + " 15\n" + stay,
                      address);
    auto cid = Client("Cid", Profile("Cid") + kJoin + stay, address);
    // Ann killed Ben, every peer counted it, and Ben came back.
    const bool done = WaitUntil(
        [] {
          const Trace a(TracePath("Ann")), b(TracePath("Ben")), c(TracePath("Cid"));
          const int watched = b.Find("deathcam");
          return a.KillsOfBen() > 0 && c.Last("Ben", "Deaths") == 1 && watched >= 0 && b.Find("spawn", watched) >= 0;
        },
        100);
    for (Child* child : {ann.get(), ben.get(), cid.get()}) child->Signal(SIGTERM);
    for (Child* child : {ann.get(), ben.get(), cid.get()}) exits_.push_back(child->Wait(20));
    relay.Signal(SIGTERM);
    relay.Wait(10);
    if (!done) failure_ = "the kill did not happen: " + ann->Output() + ben->Output() + cid->Output();
  }
  static void TearDownTestSuite() { scratch_.reset(); }
  void SetUp() override {
    ASSERT_TRUE(failure_.empty()) << failure_;
    // Stopped by the signal with the script unfinished: a clean end, not a crash.
    for (int code : exits_) ASSERT_EQ(code, 1);
  }

  static std::unique_ptr<Child> Client(const std::string& name, const std::string& script, const std::string& relay) {
    const fs::path scriptPath = dir_ / (name + ".script");
    std::ofstream(scriptPath) << script;
    return std::make_unique<Child>(std::vector<std::string>{SKARNHOLD_PATH, "--headless", "--relay", relay, "--store",
                                                            "none", "--seed", std::to_string(name.size() * 7 + 1),
                                                            "--script", scriptPath.string(), "--trace",
                                                            TracePath(name).string(), "--max-time", "180"});
  }
  static fs::path TracePath(const std::string& name) { return dir_ / (name + ".trace"); }

  static std::unique_ptr<e2e::ScratchDir> scratch_;
  static fs::path dir_;
  static std::string failure_;
  static std::vector<int> exits_;
};

std::unique_ptr<e2e::ScratchDir> CombatProcesses::scratch_;
fs::path CombatProcesses::dir_;
std::string CombatProcesses::failure_;
std::vector<int> CombatProcesses::exits_;

// One run serves both views of the fight (it takes seconds of real time).
TEST_F(CombatProcesses, ASoldierShootsAndKillsAnothersCopyAndEveryTraceShowsItsPart) {
  // The shooter's trace shows its shots and hits, the others' the third-person shots they played.
  const Trace ann(TracePath("Ann"));
  int shots = 0, hits = 0;
  for (const engine::Data* e : ann.Of("shot"))
    shots += Str(*e, "shooterName") == "Ann" && Str(*e, "weapon") == "Rifle" && e->Find("remote") == nullptr ? 1 : 0;
  for (const engine::Data* e : ann.Of("hit"))
    hits += Str(*e, "shooterName") == "Ann" && Str(*e, "victimName") == "Ben" && Str(*e, "weapon") == "Rifle" ? 1 : 0;
  EXPECT_GE(shots, 3);
  EXPECT_GE(hits, 3);  // at least a rifle's three head hits, or more on the body
  for (const char* watcher : {"Ben", "Cid"}) {
    int remote = 0;
    const Trace seen(TracePath(watcher));
    for (const engine::Data* e : seen.Of("shot"))
      remote += Str(*e, "shooterName") == "Ann" && e->Find("remote") != nullptr ? 1 : 0;
    EXPECT_GE(remote, 1) << watcher;
  }

  // All traces agree on the kill; the killer is paid and posts it; the victim watches and respawns.
  for (const char* name : {"Ann", "Ben", "Cid"}) {
    const Trace t(TracePath(name));
    EXPECT_EQ(t.KillsOfBen(), 1) << name;
    EXPECT_EQ(t.Last("Ann", "Kills"), 1) << name;
    EXPECT_EQ(t.Last("Ben", "Deaths"), 1) << name;
    EXPECT_EQ(t.Last("Ann", "Deaths"), 0) << name;
    EXPECT_EQ(t.Last("Ben", "Kills"), 0) << name;
    EXPECT_EQ(t.Last("", "TeamAScore"), 1) << name;
    EXPECT_EQ(t.Last("", "TeamBScore"), 0) << name;
  }
  const Trace ben(TracePath("Ben")), cid(TracePath("Cid"));
  // The killer alone is paid (a head or a body kill) and posts the entry every peer shows.
  const std::vector<const engine::Data*> cash = ann.Of("cash");
  ASSERT_EQ(cash.size(), 1u);
  EXPECT_TRUE(Int(*cash[0], "amount") == 150 || Int(*cash[0], "amount") == 100);
  EXPECT_EQ(Int(*cash[0], "balance"), Int(*cash[0], "amount"));
  EXPECT_TRUE(ben.Of("cash").empty());
  for (const Trace* t : {&ann, &ben, &cid}) {
    int posted = 0;
    for (const engine::Data* e : t->Of("feed"))
      posted += Str(*e, "left") == "Ann" && Str(*e, "right") == "Ben" && Str(*e, "middle").starts_with("[Rifle]");
    EXPECT_EQ(posted, 1);
  }
  // The victim watches the killer, then spawns again for the Militia.
  const std::vector<const engine::Data*> camera = ben.Of("deathcam");
  ASSERT_EQ(camera.size(), 1u);
  EXPECT_EQ(Str(*camera[0], "killerName"), "Ann");
  EXPECT_TRUE(camera[0]->Find("followsKiller")->AsBool());
  const int respawn = ben.Find("spawn", ben.Find("deathcam"));
  ASSERT_GE(respawn, 0);
  EXPECT_EQ(Int(ben.entries[static_cast<std::size_t>(respawn)], "team"), 2);
  EXPECT_TRUE(ann.Of("deathcam").empty());
}

}  // namespace
