/*
 * Runs the relay and headless clients as real child processes and judges them by their exit codes,
 * their output and the JSON-lines traces they write. Each test has its own scratch directory for
 * scripts and traces. A trace is read only after its client has exited, then boiled down to the
 * few facts the test compares. The tests cover two clients meeting in a room, the drawing and
 * repeating of seeds, and the ways a script can fail a run.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/data.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

using e2e::Child;

// An unreadable line fails the test but is then skipped, so the remaining entries can still be
// examined. A file that cannot be opened gives an empty list, not an error here.
std::vector<engine::Data> ReadTrace(const fs::path& path) {
  std::ifstream in(path);
  std::vector<engine::Data> lines;
  std::string line;
  while (std::getline(in, line)) {
    auto d = engine::Data::Parse(line);
    EXPECT_TRUE(d.has_value()) << path << ": " << line;
    if (d) lines.push_back(std::move(*d));
  }
  return lines;
}

// Gives an empty string both for a missing key and for a value that is not a string, so callers
// can compare without checking first.
std::string Str(const engine::Data& d, const char* key) {
  const engine::Data* v = d.Find(key);
  return v != nullptr && v->IsString() ? v->AsString() : std::string();
}

// The defaults describe a run that got nowhere, so an empty or cut-off trace fails the checks made
// on it.
struct Seen {
  bool mapLoaded = false;
  std::string joinedRoom;
  std::vector<std::string> playerNames;
  bool endedOk = false;
};

// Relies on the shape of the entries: a "scene" needs its index, a "room" with a joined name its
// players list, and an "end" its ok flag, because these lookups are not checked for null.
Seen Summarize(const std::vector<engine::Data>& trace) {
  Seen s;
  for (const engine::Data& line : trace) {
    const std::string type = Str(line, "type");
    if (type == "scene" && line.Find("index")->AsNumber() == 1 && Str(line, "name") == "Harbour") s.mapLoaded = true;
    if (type == "room" && !Str(line, "joined").empty()) {
      s.joinedRoom = Str(line, "joined");
      // Names come from two places: players listed on joining the room, and later "player"
      // entries. The guest can find the host in the first, the host learns of the guest
      // afterwards. A name may appear more than once.
      for (const engine::Data& p : line.Find("players")->AsList()) s.playerNames.push_back(p.AsString());
    }
    if (type == "player") s.playerNames.push_back(Str(line, "name"));
    if (type == "end") s.endedOk = line.Find("ok")->AsBool();
  }
  return s;
}

bool Contains(const std::vector<std::string>& v, const std::string& x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

TEST(LobbyEndToEnd, TwoHeadlessClientsMeetInARoomThroughTheRealRelay) {
  const e2e::ScratchDir dir("skarnhold_lobby_e2e");
  // Port 0 lets the system choose a free port, so runs side by side do not collide; the real port
  // has to be read from the relay's output.
  Child relay({RELAY_PATH, "--listen", "127.0.0.1:0", "--stats-interval", "0"});
  ASSERT_TRUE(relay.Started());
  const std::string ready = relay.WaitForLine("listening on", 5);
  ASSERT_FALSE(ready.empty()) << relay.Output();
  // The address is whatever follows the last space of the ready line.
  const std::string address = ready.substr(ready.rfind(' ') + 1);

  // Builds the command line of one client. The name decides the trace file, which is read back
  // below as host.jsonl and guest.jsonl, and the differing seeds keep the two clients from drawing
  // the same values.
  const auto client = [&](const char* name, const char* script, const char* seed) {
    return std::vector<std::string>{CLIENT_PATH,  "--headless",
                                    "--relay",    address,
                                    "--store",    "none",
                                    "--seed",     seed,
                                    "--script",   std::string(SCRIPTS_DIR) + "/" + script,
                                    "--trace",    (dir / (std::string(name) + ".jsonl")).string(),
                                    "--max-time", "60"};
  };
  Child host(client("host", "meet_host.txt", "1"));
  ASSERT_TRUE(host.Started());
  // The guest starts only once the host reports its room, since it has to find that room to join
  // it.
  ASSERT_FALSE(host.WaitForLine("Done joining/creating new room", 20).empty()) << host.Output();
  Child guest(client("guest", "meet_guest.txt", "2"));
  ASSERT_TRUE(guest.Started());
  EXPECT_EQ(guest.Wait(60), 0) << guest.Output();
  EXPECT_EQ(host.Wait(60), 0) << host.Output();

  // Both clients have exited by now, so their traces are complete.
  const Seen h = Summarize(ReadTrace(dir / "host.jsonl"));
  const Seen g = Summarize(ReadTrace(dir / "guest.jsonl"));
  EXPECT_TRUE(h.mapLoaded);
  EXPECT_TRUE(g.mapLoaded);
  EXPECT_EQ(h.joinedRoom, "Meeting Point");
  EXPECT_EQ(g.joinedRoom, "Meeting Point");
  EXPECT_TRUE(Contains(h.playerNames, "Bob")) << "the host never saw the guest";
  EXPECT_TRUE(Contains(g.playerNames, "Ann")) << "the guest never saw the host";
  EXPECT_TRUE(h.endedOk);
  EXPECT_TRUE(g.endedOk);

  // The relay runs until it is told to stop; it must take SIGTERM as a normal end and exit with 0.
  relay.Signal(SIGTERM);
  EXPECT_EQ(relay.Wait(10), 0);
  EXPECT_NE(relay.Output().find("room \"Meeting Point\" created"), std::string::npos) << relay.Output();
}

// What a run without a script wrote: its seed, and the player name its profile window offered.
struct Start {
  // The seed stays text, so it can be compared and passed back to --seed without loss. seedFrom is
  // "entropy" for a drawn seed and "option" for a given one.
  std::string seed, seedFrom, offeredName;
};

// Runs a client without a script for at most 20 frames, unpaced, and takes the results from its
// trace. Reaching the frame limit counts as success, hence the exit code 0. The extra arguments go
// at the end of the command line.
Start RunToTheProfileWindow(const fs::path& trace, std::vector<std::string> extra) {
  std::vector<std::string> args = {CLIENT_PATH,    "--headless", "--store", "none",        "--unpaced",
                                   "--max-frames", "20",         "--trace", trace.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  Child run(args);
  EXPECT_EQ(run.Wait(30), 0) << run.Output();
  Start start;
  for (const engine::Data& line : ReadTrace(trace)) {
    const std::string type = Str(line, "type");
    if (type == "start") {
      start.seed = Str(line, "seed");
      start.seedFrom = Str(line, "seedFrom");
    }
    // Once a name is found, later "gui" entries are passed over, so the result is the name first
    // offered.
    if (type != "gui" || !start.offeredName.empty()) continue;
    for (const engine::Data& c : line.Find("controls")->AsList())
      if (Str(c, "kind") == "TextField" && Str(c, "text").rfind("Player ", 0) == 0) start.offeredName = Str(c, "text");
  }
  return start;
}

// Every phone draws its own seed, so players who keep the defaults do not all offer the same
// name (nor the same room name); --seed still repeats a run.
TEST(LobbyEndToEnd, RunsWithoutASeedDrawTheirOwnAndWriteItToTheTrace) {
  const e2e::ScratchDir dir("skarnhold_seed_e2e");
  const Start first = RunToTheProfileWindow(dir / "a.jsonl", {});
  const Start second = RunToTheProfileWindow(dir / "b.jsonl", {});
  EXPECT_EQ(first.seedFrom, "entropy");
  EXPECT_FALSE(first.seed.empty());
  EXPECT_NE(first.seed, second.seed);
  // Without this, two runs that found no name at all would pass the last comparison as equal.
  ASSERT_FALSE(first.offeredName.empty());
  EXPECT_NE(first.offeredName, second.offeredName);

  // Feeds the recorded seed of the first run back in: the origin must change to "option" while the
  // seed and the offered name stay the same.
  const Start again = RunToTheProfileWindow(dir / "c.jsonl", {"--seed", first.seed});
  EXPECT_EQ(again.seedFrom, "option");
  EXPECT_EQ(again.seed, first.seed);
  EXPECT_EQ(again.offeredName, first.offeredName);
}

// Tells two failures apart by exit code: 1 for a script that fails while running, 2 for one that
// cannot be parsed.
TEST(LobbyEndToEnd, AFailingScriptFailsTheRunWithItsLine) {
  const e2e::ScratchDir dir("skarnhold_lobby_fail");
  std::ofstream(dir / "s.txt") << "waitfor \"Player Profile\" 5\nwaitfor \"No Such Button\" 0.5\n";
  Child run({CLIENT_PATH, "--headless", "--store", "none", "--script", (dir / "s.txt").string(), "--trace",
             (dir / "t.jsonl").string(), "--max-time", "20"});
  EXPECT_EQ(run.Wait(30), 1) << run.Output();
  EXPECT_NE(run.Output().find("s.txt:2: waitfor: \"No Such Button\" was not shown"), std::string::npos) << run.Output();
  const Seen seen = Summarize(ReadTrace(dir / "t.jsonl"));
  // The trace has to agree with the exit code and must not claim a good end.
  EXPECT_FALSE(seen.endedOk);

  std::ofstream(dir / "bad.txt") << "press Play\n";
  // The label lacks its quotes, so the parser's own message, with file and line, must reach the
  // client's output.
  Child bad({CLIENT_PATH, "--headless", "--store", "none", "--script", (dir / "bad.txt").string()});
  EXPECT_EQ(bad.Wait(60), 2);
  EXPECT_NE(bad.Output().find("bad.txt:1: usage: press \"LABEL\""), std::string::npos) << bad.Output();
}

}  // namespace
