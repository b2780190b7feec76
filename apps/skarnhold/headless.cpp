/*
 * Runs one game peer from its options to an exit code, and separately summarises recorded traces.
 * RunPeer first gathers content, script, trace file and relay, then builds the engine, its
 * observers and bots, and loads the first scene. From there the frame driver's callbacks do the
 * work: the relay is stepped around each frame, and the after-frame callback steps the bots,
 * records the trace and decides whether the run is over. Whatever ends the run goes through one
 * finish function, and the verdict and reason it stores can still be overruled by checks after the
 * loop.
 */
#include "apps/skarnhold/headless.h"

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <random>

#include "apps/skarnhold/bot_peers.h"
#include "apps/skarnhold/engine_script_target.h"
#include "apps/skarnhold/hud_trace.h"
#include "apps/skarnhold/match_report.h"
#include "apps/skarnhold/match_tally.h"
#include "apps/skarnhold/match_trace.h"
#include "apps/skarnhold/room_trace.h"
#include "apps/skarnhold/script.h"
#include "apps/skarnhold/script_runner.h"
#include "apps/skarnhold/soldier_trace.h"
#include "apps/skarnhold/trace.h"
#include "apps/skarnhold/trace_probe.h"
#include "apps/skarnhold/trace_summary.h"
#include "content/component_types.h"
#include "content/content_loader.h"
#include "content/install.h"
#include "engine/core/engine.h"
#include "engine/core/frame_driver.h"
#include "engine/core/monotonic_clock.h"
#include "engine/install/engine_modules.h"
#include "engine/store/key_value_store.h"
#include "game/bots/bot.h"
#include "game/match/game_modules.h"
#include "game/match/service_config.h"
#include "net/package/client_modules.h"
#include "net/package/network_client.h"
#include "net/relay/relay.h"
#include "net/transport/enet_transport.h"
#include "platform/host/host_platform.h"

namespace skarnhold {
namespace {

using Clock = std::chrono::steady_clock;

// A relay inside this process, on loopback, stepped between frames.
class EmbeddedRelay {
 public:
  // Port 0 lets the system pick a free port, so several runs can share a machine; Port() tells
  // which one it got. The log callback keeps a reference to out, which must outlive the relay.
  explicit EmbeddedRelay(std::ostream& out)
      : transport_(net::EnetOptions{.bindHost = "127.0.0.1", .port = 0, .listen = true, .maxPeers = 64}),
        relay_(transport_, Options(), [&out](std::string_view line) { out << "relay: " << line << '\n'; }),
        start_(Clock::now()) {}
  std::uint16_t Port() const { return transport_.LocalPort(); }
  // On the wall clock, or on the run's virtual clock when the frames do not follow the wall's.
  void Step(std::optional<double> virtualNow) {
    relay_.Step(virtualNow.value_or(std::chrono::duration<double>(Clock::now() - start_).count()));
  }

 private:
  // Static because it is called while the object is still being constructed. An interval of 0
  // turns the periodic statistics lines off.
  static net::RelayOptions Options() {
    net::RelayOptions o;
    o.statsInterval = 0;
    return o;
  }
  // Declared before relay_, which is constructed on top of it; destruction then runs the other way
  // and the relay goes first.
  net::EnetTransport transport_;
  net::Relay relay_;
  Clock::time_point start_;
};

// The seed of a run without --seed: from the system's entropy, so that phones whose players keep
// the defaults do not all offer the same player name, room name and masking value.
std::uint64_t EntropySeed() {
  std::random_device device;
  const std::uint64_t high = device(), low = device();
  return (high << 32) ^ low;
}

// SIGINT and SIGTERM end the run cleanly; they are taken synchronously between frames.
class StopSignals {
 public:
  // Once blocked, a signal stays pending until Pending collects it instead of ending the process.
  // Before this object exists the signals keep their usual effect, so a run can still be
  // interrupted while it loads.
  StopSignals() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGINT);
    sigaddset(&set_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set_, nullptr);
  }
  int Pending() {
    // A zero timeout makes this a poll. With nothing pending sigtimedwait returns -1, which is
    // reported as 0.
    const timespec noWait{0, 0};
    const int sig = sigtimedwait(&set_, nullptr, &noWait);
    return sig == SIGINT || sig == SIGTERM ? sig : 0;
  }

 private:
  sigset_t set_;
};

}  // namespace

int RunHeadless(const ClientOptions& options, std::ostream& out, std::ostream& err) {
  // The nullptr becomes an empty factory, which RunPeer takes to mean no front end.
  return RunPeer(options, out, err, nullptr);
}

int RunPeer(const ClientOptions& options, std::ostream& out, std::ostream& err, const FrontEndFactory& makeFrontEnd) {
  // --- what the run needs, each failure named ---
  engine::ComponentTypes types;
  content::RegisterComponentTypes(types);
  std::string error;
  engine::SteadyClock clock;
  engine::Platform host = platform::HostFiles();
  if (!options.contentDir.empty()) host.assetRoot = options.contentDir;
  // With memoryStore set, the path stays as HostFiles left it, so neither the given path nor the
  // user's own store is used.
  if (!options.memoryStore) host.storePath = options.storePath.empty() ? platform::UserStorePath() : options.storePath;
  // The platform holds only a pointer to the clock. The clock is declared before the engine and is
  // therefore destroyed after it.
  host.clock = &clock;
  std::shared_ptr<const content::GameContent> gameContent = content::LoadContent(host.assetRoot, &types, &error);
  if (!gameContent) {
    err << "skarnhold: the game's content cannot be loaded: " << error << '\n';
    return 2;
  }
  std::optional<Script> script;
  if (!options.scriptPath.empty()) {
    std::string text;
    // The script is parsed only if it could be read, and either step leaves its message in error.
    // Doing this before the engine is built lets a bad script fail early.
    if (!content::ReadTextFile(options.scriptPath, text, &error) ||
        !(script = ParseScript(text, options.scriptPath, &error))) {
      err << "skarnhold: " << error << '\n';
      return 2;
    }
  }
  std::ofstream traceFile;
  // Stays null when no trace path was given; "-" sends the trace to the same stream as the
  // reports.
  std::ostream* traceStream = nullptr;
  if (options.tracePath == "-") {
    traceStream = &out;
  } else if (!options.tracePath.empty()) {
    traceFile.open(options.tracePath, std::ios::trunc);
    if (!traceFile) {
      err << "skarnhold: " << options.tracePath << ": cannot be written\n";
      return 2;
    }
    traceStream = &traceFile;
  }
  TraceWriter trace(traceStream);

  std::unique_ptr<EmbeddedRelay> relay;
  std::string relayHost = options.relayHost;
  int relayPort = options.relayPort;
  // No relay host means the run brings its own. The address variables are then overwritten, so the
  // main peer and the bot peers are pointed at it in the same way.
  if (relayHost.empty()) {
    try {
      relay = std::make_unique<EmbeddedRelay>(err);
    } catch (const std::exception& e) {
      err << "skarnhold: the embedded relay cannot start: " << e.what() << '\n';
      return 2;
    }
    relayHost = "127.0.0.1";
    relayPort = relay->Port();
    err << "skarnhold: embedded relay listening on " << relayHost << ':' << relayPort << '\n';
  }

  // --- the peer ---
  engine::EngineOptions engineOptions;
  const std::uint64_t seed = options.seed.value_or(EntropySeed());
  engineOptions.seed = seed;
  engineOptions.platform = host;
  engine::Engine engine(engineOptions);
  // The listener refers to both the trace and the engine. The trace is declared earlier, so it is
  // still there if the engine logs while being destroyed.
  engine.GetLog().SetListener([&](const engine::Log::Line& line) {
    const char* level = line.level == engine::Log::Level::Error     ? "error"
                        : line.level == engine::Log::Level::Warning ? "warning"
                                                                    : "info";
    trace.Write(engine.GetTime().time, engine.GetTime().frameCount, "log", {{"level", level}, {"text", line.text}});
  });
  // Written as text: a 64-bit seed does not fit a JSON number exactly.
  trace.Write(0, 0, "start", {{"seed", std::to_string(seed)}, {"seedFrom", options.seed ? "option" : "entropy"}});
  engine.GetDisplay().SetScreenSize(options.screenWidth, options.screenHeight);
  engine::InstallEngineModules(engine);
  net::InstallClientModules(engine);
  game::InstallGameModules(engine);
  content::Install(engine, gameContent);
  game::ServiceConfig& service = engine.Get<game::ServiceConfig>();
  service.host = relayHost;
  service.port = static_cast<std::uint16_t>(relayPort);

  // The probe and the other observers are attached before LoadScene below, so they are in place
  // for what the first scene does.
  engine::GameObject* probeObject = engine.CreateObject("TraceProbe");
  TraceProbe* probe = probeObject->AddComponent<TraceProbe>();
  probe->trace = &trace;
  TraceRoomEvents(engine, trace);
  SoldierTrace soldierTrace(engine, trace);
  HudTrace hudTrace(engine, trace);
  MatchTrace matchTrace(engine, trace);
  std::unique_ptr<FrontEnd> frontEnd;
  if (makeFrontEnd) {
    frontEnd = makeFrontEnd(engine, *gameContent, err);
    // Start-up failures return 2, while a run that began and went wrong returns 1.
    if (!frontEnd) return 2;
  }
  // A bot plays this peer; or, in the window with bots to fill its room, one takes it into a
  // room of its own and leaves the playing to the person.
  const bool hostForBots = frontEnd != nullptr && options.extraBots > 0;
  game::bots::LobbyPlan plan;
  plan.playerName = options.botName;
  plan.roomName = options.roomName;
  // Without a room name the created room still gets a fixed one, because the extra bots look for
  // their room by this name.
  plan.createName = options.roomName.empty() ? "Bot Room" : options.roomName;
  plan.mode = options.roomMode;
  plan.killLimit = options.killLimit;
  if (options.bot || hostForBots) {
    // With the bot option the bot also plays; when it is here just to host, playsInRoom is false.
    engine.Emplace<game::bots::Bot>(
        game::bots::BotOptions{.skill = options.skill, .lobby = plan, .seed = seed, .playsInRoom = options.bot});
  }
  std::unique_ptr<BotPeers> botPeers;
  if (options.extraBots > 0) {
    game::bots::LobbyPlan joining;
    joining.roomName = plan.createName;
    // The extra bots must not open rooms of their own, or they could end up apart from the main
    // peer.
    joining.createWhenNone = false;
    botPeers = std::make_unique<BotPeers>(gameContent, relayHost, relayPort, options.extraBots, options.skill, joining,
                                          seed, err);
  }
  std::unique_ptr<MatchReport> report;
  if (options.rounds > 0) {
    report = std::make_unique<MatchReport>(engine);
    // The test of botPeers sits in the loop condition, so without extra bots the loop does not run
    // and the report covers the main engine alone.
    for (std::size_t i = 0; botPeers && i < botPeers->Count(); ++i) report->Watch(botPeers->Peer(i));
  }
  engine.LoadScene(0);

  EngineScriptTarget target(engine);
  std::unique_ptr<ScriptRunner> runner;
  if (script) {
    // The script is moved into the runner, so from here on the code asks whether runner is set,
    // not script. Target and probe are declared earlier and outlive it.
    runner =
        std::make_unique<ScriptRunner>(std::move(*script), options.scriptPath, target, [&](const ScriptCommand& c) {
          engine::Data::Table fields{{"line", c.line}, {"command", std::string(CommandName(c.kind))}};
          if (!c.text.empty()) fields.emplace_back("text", c.text);
          probe->Write("script", std::move(fields));
        });
  }

  // --- the frames ---
  StopSignals signals;
  // A window takes frames as long as the clock says, at the game's target frame rate; a
  // headless peer takes frames of one fixed length.
  const engine::FramePacing pacing = !options.paced ? engine::FramePacing::Virtual(options.frameSeconds)
                                     : frontEnd     ? engine::FramePacing::RealTime()
                                                    : engine::FramePacing::FixedRealTime(options.frameSeconds);
  engine::FrameDriver driver(engine, pacing);
  bool ok = true;
  std::string reason;
  // Stores the verdict and asks the driver to stop; it does not break out of the caller, which is
  // why the checks below return right after it. A later call replaces the earlier verdict.
  const auto finish = [&](bool success, std::string why) {
    ok = success;
    reason = std::move(why);
    driver.Stop();
  };
  // Unpaced frames can run much faster than real time. Giving the relay the engine's unscaled time
  // keeps its timers in step with the peers; paced runs return nothing and leave it on the wall
  // clock.
  const auto relayNow = [&]() -> std::optional<double> {
    if (options.paced) return std::nullopt;
    return engine.GetTime().unscaledTime;
  };
  bool wasInRoom = false;
  // This step lets the relay deliver what is waiting before the peer's frame; the one after the
  // frame picks up what the main peer and the bots have just sent.
  driver.SetBeforeFrame([&] {
    if (relay) relay->Step(relayNow());
  });
  // The order matters: bots move by the main peer's frame time, then the relay runs, then the
  // frame is shown and traced. The checks for an end follow, and the first that applies returns,
  // so a failed script outranks a quit or the round count in the same frame.
  driver.SetAfterFrame([&] {
    if (botPeers) botPeers->Step(engine.GetTime().unscaledDeltaTime);
    if (relay) relay->Step(relayNow());
    if (frontEnd) frontEnd->AfterFrame();
    probe->CheckDisplay();
    probe->CheckGui();
    soldierTrace.AfterFrame();
    hudTrace.Check();
    if (runner) {
      const ScriptRunner::Status status = runner->Update();
      if (status == ScriptRunner::Status::Failed) return finish(false, runner->Error());
      if (status == ScriptRunner::Status::Done)
        return finish(true, runner->QuitRequested() ? "the script quit" : "the script ended");
    }
    if (engine.QuitRequested()) return finish(true, "the game quit");
    if (report) {
      report->AfterFrame();
      if (static_cast<int>(report->Rounds().size()) >= options.rounds) return finish(true, "the rounds were played");
    }
    const bool inRoom = engine.Get<net::NetworkClient>().CurrentRoom() != nullptr;
    // Fires on the change from in a room to out of one, so a bot that has not joined yet does not
    // end the run. Without the bot option, leaving a room is allowed.
    if (options.bot && wasInRoom && !inRoom) return finish(true, "the room closed");
    wasInRoom = inRoom;
    // A limit of 0 means none. The time limit uses unscaled time, so slowing or pausing the game's
    // clock does not stretch it.
    const bool frameLimit = options.maxFrames > 0 && driver.FramesRun() >= options.maxFrames;
    const bool timeLimit = options.maxSeconds > 0 && engine.GetTime().unscaledTime >= options.maxSeconds;
    // Hitting a limit is a normal end for a run without a script, but a failure for one whose
    // script is still unfinished.
    if (frameLimit || timeLimit)
      finish(runner == nullptr, runner ? "the limit was reached before the script ended" : "the limit was reached");
  });
  // Decides between frames whether to go on. A pending signal is handled first and skips the
  // window's events for that turn; as with the limits, stopping early counts as a failure while a
  // script is running.
  driver.Run([&] {
    if (const int sig = signals.Pending())
      finish(runner == nullptr, sig == SIGINT ? "stopped by SIGINT" : "stopped by SIGTERM");
    // The window's events go to the engine's input between frames, to be latched by the next.
    else if (frontEnd && !frontEnd->PumpEvents()) finish(runner == nullptr, "the window was closed");
    return !driver.Stopped();
  });
  // Runs after the loop, so a failure here turns an otherwise successful run into a failed one and
  // replaces its reason.
  if (frontEnd && !frontEnd->Finish(err)) {
    ok = false;
    reason = "the window's last frame could not be saved";
  }
  if (report) report->Print(out);
  // Checked last, so error lines from the bot peers overrule any earlier outcome, even a finished
  // script.
  if (botPeers && botPeers->ErrorLines() > 0) {
    ok = false;
    reason = "the bot peers logged " + std::to_string(botPeers->ErrorLines()) + " error lines";
  }
  // Written after the late checks so that the trace carries the same verdict as the exit code. The
  // store is saved next whether or not the run succeeded.
  probe->Write("end", {{"ok", ok}, {"reason", reason}});
  engine.Store().Save();
  err << "skarnhold: " << (ok ? "done" : "FAILED") << ": " << reason << '\n';
  return ok ? 0 : 1;
}

int SummarizeTraces(const ClientOptions& options, std::ostream& out, std::ostream& err) {
  bool all = true;
  MatchTally tally;
  for (const std::string& path : options.traces) {
    std::string text, error;
    if (!content::ReadTextFile(path, text, &error, 64u << 20)) {
      err << "skarnhold: " << error << '\n';
      all = false;
      // An unreadable trace makes the result 1 but does not keep the remaining ones from being
      // summarised.
      continue;
    }
    // The call stands left of && on purpose: with all on the left, one failed trace would
    // short-circuit the summaries of those after it.
    all = SummarizeTrace(text, path, out, &tally) && all;
  }
  // The tally gathers across the traces, so it is printed once, after the last of them.
  if (!tally.Empty()) tally.Print(out);
  return all ? 0 : 1;
}

}  // namespace skarnhold
