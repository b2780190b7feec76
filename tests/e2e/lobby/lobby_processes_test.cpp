#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/data.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A child process whose standard output and error are read line by line.
class Child {
 public:
  explicit Child(std::vector<std::string> args) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
  }
  ~Child() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  bool Started() const { return pid_ > 0; }

  // Reads output until a line containing `text`; that line, or empty after `seconds`.
  std::string WaitForLine(const std::string& text, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      std::size_t nl;
      while ((nl = buffer_.find('\n')) != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        all_ += line + "\n";
        if (line.find(text) != std::string::npos) return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return {};
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
      char chunk[4096];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      if (n <= 0) return {};
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }
  // Waits at most `seconds` for the exit; -1 (and a kill) when it does not come.
  int Wait(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      WaitForLine("\x01", 0.05);
      if (std::chrono::steady_clock::now() > end) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        exited_ = true;
        return -1;
      }
    }
    exited_ = true;
    WaitForLine("\x01", 0.05);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void Signal(int sig) { kill(pid_, sig); }
  const std::string& Output() const { return all_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  bool exited_ = false;
  std::string buffer_, all_;
};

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

std::string Str(const engine::Data& d, const char* key) {
  const engine::Data* v = d.Find(key);
  return v != nullptr && v->IsString() ? v->AsString() : std::string();
}

struct Seen {
  bool mapLoaded = false;
  std::string joinedRoom;
  std::vector<std::string> playerNames;
  bool endedOk = false;
};

Seen Summarize(const std::vector<engine::Data>& trace) {
  Seen s;
  for (const engine::Data& line : trace) {
    const std::string type = Str(line, "type");
    if (type == "scene" && line.Find("index")->AsNumber() == 1 && Str(line, "name") == "Harbour") s.mapLoaded = true;
    if (type == "room" && !Str(line, "joined").empty()) {
      s.joinedRoom = Str(line, "joined");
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
  const fs::path dir = fs::temp_directory_path() / ("skarnhold_lobby_e2e_" + std::to_string(getpid()));
  fs::create_directories(dir);
  Child relay({RELAY_PATH, "--listen", "127.0.0.1:0", "--stats-interval", "0"});
  ASSERT_TRUE(relay.Started());
  const std::string ready = relay.WaitForLine("listening on", 5);
  ASSERT_FALSE(ready.empty()) << relay.Output();
  const std::string address = ready.substr(ready.rfind(' ') + 1);

  const auto client = [&](const char* name, const char* script, const char* seed) {
    return std::vector<std::string>{CLIENT_PATH, "--headless", "--relay", address, "--store", "none", "--seed", seed,
                                    "--script", std::string(SCRIPTS_DIR) + "/" + script,
                                    "--trace", (dir / (std::string(name) + ".jsonl")).string(), "--max-time", "60"};
  };
  Child host(client("host", "meet_host.txt", "1"));
  ASSERT_TRUE(host.Started());
  ASSERT_FALSE(host.WaitForLine("Done joining/creating new room", 20).empty()) << host.Output();
  Child guest(client("guest", "meet_guest.txt", "2"));
  ASSERT_TRUE(guest.Started());
  EXPECT_EQ(guest.Wait(60), 0) << guest.Output();
  EXPECT_EQ(host.Wait(60), 0) << host.Output();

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

  relay.Signal(SIGTERM);
  EXPECT_EQ(relay.Wait(10), 0);
  EXPECT_NE(relay.Output().find("room \"Meeting Point\" created"), std::string::npos) << relay.Output();
  fs::remove_all(dir);
}

TEST(LobbyEndToEnd, AFailingScriptFailsTheRunWithItsLine) {
  const fs::path dir = fs::temp_directory_path() / ("skarnhold_lobby_fail_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "s.txt") << "waitfor \"Player Profile\" 5\nwaitfor \"No Such Button\" 0.5\n";
  Child run({CLIENT_PATH, "--headless", "--store", "none", "--script", (dir / "s.txt").string(), "--trace",
             (dir / "t.jsonl").string(), "--max-time", "20"});
  EXPECT_EQ(run.Wait(30), 1) << run.Output();
  EXPECT_NE(run.Output().find("s.txt:2: waitfor: \"No Such Button\" was not shown"), std::string::npos) << run.Output();
  const Seen seen = Summarize(ReadTrace(dir / "t.jsonl"));
  EXPECT_FALSE(seen.endedOk);

  std::ofstream(dir / "bad.txt") << "press Play\n";
  Child bad({CLIENT_PATH, "--headless", "--store", "none", "--script", (dir / "bad.txt").string()});
  EXPECT_EQ(bad.Wait(10), 2);
  EXPECT_NE(bad.Output().find("bad.txt:1: usage: press \"LABEL\""), std::string::npos) << bad.Output();
  fs::remove_all(dir);
}

}  // namespace
