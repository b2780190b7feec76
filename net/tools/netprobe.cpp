// skarnhold-netprobe: a small scripted client of the multiplayer service, for end-to-end tests
// and for poking at a running relay by hand.
//
//   skarnhold-netprobe --relay 127.0.0.1:27960 --name A join Arena wait-players 2
//       set-room Score=i:7 rpc Hello s:hi expect-rpc Reply@B leave
//
// Steps run in order; each waits until it holds. Values are typed: i:5 f:1.5 d:2.5 b:true s:text.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "net/client/client_core.h"
#include "net/transport/enet_transport.h"

namespace {

// Reads a typed value: i:5 becomes the integer 5, s: alone an empty string, and b: is true only
// for the exact word true. Text without a colon in second place, or with an unknown letter, is
// refused and leaves out as it was. The rpc step relies on that refusal to find where its
// arguments end.
bool ParseValue(const std::string& text, net::Value& out) {
  if (text.size() < 2 || text[1] != ':') return false;
  const std::string v = text.substr(2);
  switch (text[0]) {
    case 'i': out = net::Value(static_cast<std::int32_t>(std::strtol(v.c_str(), nullptr, 10))); return true;
    case 'f': out = net::Value(std::strtof(v.c_str(), nullptr)); return true;
    case 'd': out = net::Value(std::strtod(v.c_str(), nullptr)); return true;
    case 'b': out = net::Value(v == "true"); return true;
    case 's': out = net::Value(v); return true;
  }
  return false;
}

// A received call, with the sender's name looked up on arrival, so expect-rpc can still match it
// after that player has left.
struct Call {
  std::string method;
  std::string sender;
  net::ValueList args;
};

void Usage() {
  std::printf(
      "usage: skarnhold-netprobe [--relay HOST:PORT] [--version V] [--name N] [--timeout S] STEP...\n"
      "steps: join ROOM | wait-players N | set-room KEY=VALUE | expect-room KEY=VALUE |\n"
      "       rpc METHOD [VALUE...] | expect-rpc METHOD[@SENDER] | leave\n"
      "values: i:INT f:FLOAT d:DOUBLE b:true|false s:TEXT\n");
}

}  // namespace

int main(int argc, char** argv) {
  net::ClientSettings settings;
  settings.gameVersion = "v1.0";
  settings.playerName = "probe";
  double timeout = 15;
  std::vector<std::string> steps;
  // Options may stand anywhere among the steps. Words not taken as an option become steps,
  // including an option left without its value at the end.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--help") {
      Usage();
      return 0;
    } else if (a == "--relay" && hasValue) {
      if (!net::ParseAddress(argv[++i], settings.host, settings.port)) {
        std::fprintf(stderr, "netprobe: --relay wants HOST:PORT\n");
        return 2;
      }
    } else if (a == "--version" && hasValue) {
      settings.gameVersion = argv[++i];
    } else if (a == "--name" && hasValue) {
      settings.playerName = argv[++i];
    } else if (a == "--timeout" && hasValue) {
      timeout = std::strtod(argv[++i], nullptr);
    } else {
      steps.push_back(a);
    }
  }

  std::vector<Call> calls;
  // The callback reaches the core through this pointer, which is set once the core exists and
  // before Connect.
  net::ClientCore* corePtr = nullptr;
  std::string failure;
  net::ClientCore core(
      [] { return std::make_unique<net::EnetTransport>(net::EnetOptions{}); },
      [&](const net::ClientEvent& e) {
        std::visit(
            [&](const auto& x) {
              using E = std::decay_t<decltype(x)>;
              if constexpr (std::is_same_v<E, net::ev::RpcReceived>) {
                const net::Player* p = corePtr->FindPlayer(x.sender);
                calls.push_back(Call{x.method, p ? p->name : "?", x.args});
                std::printf("rpc %s from %s\n", x.method.c_str(), p ? p->name.c_str() : "?");
              } else if constexpr (std::is_same_v<E, net::ev::ConnectionFailed>) {
                // Failures are only noted here; the main loop sees the text after Update returns
                // and exits.
                failure = "connection failed: " + x.cause + " [" + std::to_string(net::WordOf(x.reason)) + "]";
              } else if constexpr (std::is_same_v<E, net::ev::Disconnected>) {
                failure = "disconnected: " + x.cause + " [" + std::to_string(net::WordOf(x.reason)) + "]";
              } else if constexpr (std::is_same_v<E, net::ev::JoinFailed>) {
                failure = "join failed: " + x.reason;
              } else if constexpr (std::is_same_v<E, net::ev::RoomPropertiesChanged>) {
                std::printf("room properties %s\n", net::Value(x.changed).ToString().c_str());
              } else if constexpr (std::is_same_v<E, net::ev::JoinedRoom>) {
                std::printf("joined as actor %d\n", corePtr->LocalActor());
              } else if constexpr (std::is_same_v<E, net::ev::Connected>) {
                std::printf("connected\n");
              }
            },
            e);
        std::fflush(stdout);
      });
  corePtr = &core;
  core.Connect(settings);

  const auto start = std::chrono::steady_clock::now();
  auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  std::size_t step = 0;
  bool started = false;  // the current step has been issued
  // The body also runs with step equal to steps.size(), so Update and the failure and timeout
  // checks come once more before the break. With no steps at all it waits for the connection and
  // then ends.
  while (step <= steps.size()) {
    core.Update(seconds());
    if (!failure.empty()) {
      std::fprintf(stderr, "netprobe: %s\n", failure.c_str());
      return 1;
    }
    // One limit covers the whole run, connecting included, rather than each step.
    if (seconds() > timeout) {
      std::fprintf(stderr, "netprobe: timed out at step %zu (%s)\n", step,
                   step < steps.size() ? steps[step].c_str() : "end");
      return 1;
    }
    if (!core.IsConnected()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    if (step == steps.size()) break;
    const std::string& s = steps[step];
    // Word k after the step's name, or an empty string past the end of the command line.
    auto arg = [&](std::size_t k) -> std::string { return step + k < steps.size() ? steps[step + k] : std::string(); };
    // Words this step takes up, its name included; step moves on by this number once done.
    std::size_t used = 1;
    bool done = false;
    if (s == "join") {
      // Asked again on each pass until the core accepts, then only InRoom is awaited.
      if (!started) started = core.JoinOrCreate(arg(1), net::RoomOptions{});
      done = core.InRoom();
      used = 2;
    } else if (s == "wait-players") {
      done = core.Room() && static_cast<long>(core.Room()->players.size()) >= std::strtol(arg(1).c_str(), nullptr, 10);
      used = 2;
    } else if (s == "set-room" || s == "expect-room") {
      const std::string kv = arg(1);
      // Split at the first equals sign, so Motd=s:a=b sets Motd to the text a=b.
      const std::size_t eq = kv.find('=');
      net::Value v;
      if (eq == std::string::npos || !ParseValue(kv.substr(eq + 1), v)) {
        std::fprintf(stderr, "netprobe: bad KEY=VALUE %s\n", kv.c_str());
        return 2;
      }
      const std::string key = kv.substr(0, eq);
      if (s == "set-room") {
        net::Table t;
        t.Set(key, v);
        // Done when the core takes the change; expect-room is the step that waits for a value to
        // show up in the room.
        done = core.SetRoomProperties(t);
      } else {
        const net::Value* have = core.Room() ? core.Room()->properties.Find(key) : nullptr;
        done = have && *have == v;
      }
      used = 2;
    } else if (s == "rpc") {
      net::ValueList args;
      net::Value v;
      // For rpc Hello s:hi expect-rpc, arg(2) parses and used becomes 2, then arg(3) is refused;
      // the increment after the loop counts the method, giving 3 words.
      while (ParseValue(arg(used + 1), v)) {
        args.push_back(v);
        ++used;
      }
      ++used;
      done = core.Rpc(100, arg(1), net::RpcTarget::Others, args);
    } else if (s == "expect-rpc") {
      // METHOD or METHOD@SENDER: the sender is the player name the relay vouches for.
      const std::string spec = arg(1);
      // Reply@B splits into method Reply and sender B; without an @, substr takes the whole word
      // and any sender matches.
      const std::size_t at = spec.find('@');
      const std::string method = spec.substr(0, at);
      // calls is never emptied, so a call that came during an earlier step counts, and one call
      // can satisfy several expectations.
      for (const Call& c : calls)
        if (c.method == method && (at == std::string::npos || c.sender == spec.substr(at + 1))) done = true;
      used = 2;
    } else if (s == "leave") {
      if (!started) started = core.Leave();
      // Also true when the client was in no room, so the step cannot hang there.
      done = !core.InRoom();
    } else {
      std::fprintf(stderr, "netprobe: unknown step %s\n", s.c_str());
      Usage();
      return 2;
    }
    if (done) {
      std::printf("step %s done\n", s.c_str());
      std::fflush(stdout);
      step += used;
      started = false;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Nothing drives the core after the loop, so it gets one last Update following the disconnect. A
  // Disconnected event raised here no longer counts as a failure.
  core.Disconnect();
  core.Update(seconds());
  std::printf("all steps done\n");
  return 0;
}
