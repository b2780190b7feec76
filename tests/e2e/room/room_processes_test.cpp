// The relay and three headless clients as processes over UDP on loopback: each player names
// himself, the first creates a room, the others join it from the room list, and all of them pick
// a team on the scoreboard and spawn. Checked through their traces: the feed entries of the team
// choices and the players' property changes; and, for two clients, another player's soldier
// following its owner's walk the interpolation delay behind on the shared server clock.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/data.h"
#include "engine/math/types.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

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

// Creates a room of that name from the connect menu.
std::string CreateRoom(const std::string& name) {
  return "press \"Play Now\"\nwaitfor \"Create New Room\" 15\npress \"Create New Room\"\n"
         "waitfor \"Create\"\nclear 1\ntype 1 \"" +
         name + "\"\npress \"Create\"\n";
}

class RoomProcesses : public ::testing::Test {
 protected:
  std::unique_ptr<Child> Client(const std::string& name, const std::string& script, const std::string& relay) {
    const fs::path scriptPath = dir_ / (name + ".script");
    std::ofstream(scriptPath) << script;
    return std::make_unique<Child>(std::vector<std::string>{SKARNHOLD_PATH, "--headless", "--relay", relay, "--store",
                                                            "none", "--seed", std::to_string(name.size() * 7 + 1),
                                                            "--script", scriptPath.string(), "--trace",
                                                            Trace(name).string(), "--max-time", "120"});
  }
  fs::path Trace(const std::string& name) const { return dir_ / (name + ".trace"); }
  // Where the relay listens once it says so; empty when it does not.
  static std::string RelayAddress(Child& relay) {
    if (!relay.Started()) return {};
    const std::string ready = relay.WaitForLine("listening on ", 10);
    const std::size_t at = ready.find("listening on ");
    return at == std::string::npos ? std::string() : ready.substr(at + 13);
  }
  e2e::ScratchDir dir_{"skarnhold-room-e2e"};
};

TEST_F(RoomProcesses, ThreePlayersPickTeamsAndSpawn) {
  Child relay({RELAY_PATH, "--listen", "127.0.0.1:0"});
  const std::string address = RelayAddress(relay);
  ASSERT_FALSE(address.empty()) << relay.Output();

  auto ann =
      Client("Ann", Profile("Ann") + CreateRoom("Processes") + "waitfor \"Swat\" 30\npress \"Swat\"\nwait 30\nquit\n",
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

// One player alone in a room plays only by touching the HUD: walks with the pad, flicks the
// view round, fires (a tap and a held press), reloads and switches weapons. Checked through the
// trace's HUD texts (the clip emptied by the shots and filled again by the reload) and the touch
// controls' input values.
TEST_F(RoomProcesses, APlayerPlaysByTouchOnly) {
  Child relay({RELAY_PATH, "--listen", "127.0.0.1:0"});
  const std::string address = RelayAddress(relay);
  ASSERT_FALSE(address.empty()) << relay.Output();
  auto ann = Client("Ann",
                    Profile("Ann") + CreateRoom("Touch") +
                        "waitfor \"Swat\" 30\npress \"Swat\"\nwait 7\n"
                        "drag \"Moviment Button\" 0 -80 1\n"
                        "drag \"HitDetector 3\" 120 0 0.1 3\nwait 0.3\n"
                        "tap \"Fire button icon\"\n"
                        "hold \"Fire button icon\" 0.5 2\n"
                        "tap \"Reload button icon\"\nwait 3\n"
                        "tap \"Switch Weapon icon\"\n"
                        "tap \"Switch Weapon icon\"\n"
                        "wait 0.5\nquit\n",
                    address);
  EXPECT_EQ(ann->Wait(90), 0) << ann->Output();
  relay.Signal(SIGTERM);
  relay.Wait(10);

  const auto trace = ReadTrace(Trace("Ann"));
  const auto number = [](const engine::Data& d, std::string_view key, int index) {
    const engine::Data* v = d.Find(key);
    return v != nullptr && v->IsList() && v->AsList().size() == 2 ? v->AsList()[index].AsNumber() : 0.0;
  };
  // The flick keeps the view turning after its finger lifts: many look values in a row.
  int turning = 0;
  bool health = false, forward = false, fired = false, released = false, shot = false, reloaded = false;
  double slot = 0;
  for (const auto& e : trace) {
    if (Str(e, "type") == "hud") {
      health = health || Str(e, "hp").ends_with(" HP");
      int clip = 0, reserve = 0;
      if (std::sscanf(Str(e, "weapon").c_str(), "%d / %d", &clip, &reserve) == 2) {
        shot = shot || clip < 30;
        reloaded = reloaded || (shot && clip == 30 && reserve < 120);
      }
    }
    if (Str(e, "type") != "touch") continue;
    forward = forward || number(e, "move", 1) == 1;
    if (number(e, "look", 0) > 0) ++turning;
    if (const engine::Data* fire = e.Find("fire"); fire != nullptr) {
      fired = fired || fire->AsBool();
      released = fired && !fire->AsBool();
    }
    if (const engine::Data* s = e.Find("switch"); s != nullptr) slot = std::max(slot, s->AsNumber());
  }
  EXPECT_TRUE(health);
  EXPECT_TRUE(forward);
  EXPECT_GT(turning, 10);
  EXPECT_TRUE(fired);
  EXPECT_TRUE(released);
  EXPECT_TRUE(shot);
  EXPECT_TRUE(reloaded);
  EXPECT_GE(slot, 2);
}

// Ann walks a path (forward, then to her right) while Ben, a spectator, watches her soldier. On
// the server clock both traces share, Ben's copy stands where Ann stood 0.37 s before, within
// the walk of 0.15 s (sample spacing, the relay's stamps and the clocks' agreement over UDP).
TEST_F(RoomProcesses, AnotherPlayersSoldierFollowsItsOwnerTheInterpolationDelayBehind) {
  Child relay({RELAY_PATH, "--listen", "127.0.0.1:0"});
  const std::string address = RelayAddress(relay);
  ASSERT_FALSE(address.empty()) << relay.Output();
  auto ann = Client("Ann",
                    Profile("Ann") + CreateRoom("Follow") +
                        "waitfor \"Swat\" 30\npress \"Swat\"\nwait 16\n"
                        "drag \"Moviment Button\" 0 -80 2.5\nwait 0.3\n"
                        "drag \"Moviment Button\" 80 0 1.5\nwait 3\nquit\n",
                    address);
  ASSERT_TRUE(WaitUntil([&] { return EnteredMap(Trace("Ann")); }, 40)) << ann->Output();
  auto ben = Client("Ben",
                    Profile("Ben") +
                        "press \"Play Now\"\nwaitfor \"Follow\" 20\npress \"Follow\"\nwaitfor \"Connect\"\n"
                        "press \"Connect\"\nwait 22\nquit\n",
                    address);
  EXPECT_EQ(ann->Wait(90), 0) << ann->Output();
  EXPECT_EQ(ben->Wait(90), 0) << ben->Output();
  relay.Signal(SIGTERM);
  relay.Wait(10);

  struct Seen {
    double serverTime;
    engine::Vec3 at;
  };
  const auto seen = [](const fs::path& trace, const std::string& type) {
    std::vector<Seen> out;
    for (const auto& e : ReadTrace(trace)) {
      const engine::Data* at = e.Find("position");
      const engine::Data* t = e.Find("serverTime");
      if (Str(e, "type") != type || at == nullptr || t == nullptr || !at->IsList() || at->AsList().size() != 3)
        continue;
      const auto& p = at->AsList();
      out.push_back({t->AsNumber(),
                     {static_cast<float>(p[0].AsNumber()), static_cast<float>(p[1].AsNumber()),
                      static_cast<float>(p[2].AsNumber())}});
    }
    return out;
  };
  const std::vector<Seen> owner = seen(Trace("Ann"), "soldier");
  const std::vector<Seen> copy = seen(Trace("Ben"), "copy");
  ASSERT_GT(owner.size(), 20u);
  ASSERT_GT(copy.size(), 20u);
  // Where Ann was at server time t, between her trace's entries.
  const auto ownerAt = [&](double t) -> std::optional<engine::Vec3> {
    for (std::size_t i = 0; i + 1 < owner.size(); ++i)
      if (owner[i].serverTime <= t && t <= owner[i + 1].serverTime) {
        const double span = owner[i + 1].serverTime - owner[i].serverTime;
        const float u = span > 1e-6 ? static_cast<float>((t - owner[i].serverTime) / span) : 0.0f;
        return owner[i].at + (owner[i + 1].at - owner[i].at) * u;
      }
    return std::nullopt;
  };
  constexpr float kTolerance = 9 * 0.15f;  // the walk speed over 0.15 s
  int compared = 0, moving = 0, behind = 0;
  for (const Seen& c : copy) {
    const std::optional<engine::Vec3> then = ownerAt(c.serverTime - 0.37);
    const std::optional<engine::Vec3> now = ownerAt(c.serverTime);
    if (!then || !now) continue;
    EXPECT_LT(glm::length(c.at - *then), kTolerance) << "at server time " << c.serverTime;
    ++compared;
    if (glm::length(*now - *then) > 2) {  // walking: the copy is not where the owner is now
      ++moving;
      behind += glm::length(c.at - *now) > 2 ? 1 : 0;
    }
  }
  EXPECT_GT(compared, 30);
  EXPECT_GT(moving, 15);
  EXPECT_EQ(behind, moving);
}

}  // namespace
