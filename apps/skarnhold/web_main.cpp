// The client as a web page: the same peer as a windowed run, on the page's canvas, reaching the
// relay over WebSocket. The page sets `Module.skarnholdConfig` before the module starts:
//   relay   "HOST:PORT" of the relay's WebSocket listener (default: the page's host, port 7781)
//   script  a script's text, played as a headless run plays one (optional)
//   seed    the run's seed (optional)
// What the run sees goes to `Module.skarnholdTrace` (one JSON text per line, as a headless run's
// trace), and its frame figures to `Module.skarnholdFigures`. The persistent store lives in the
// browser's storage, so a reload keeps the player's name and options.
#include <emscripten/emscripten.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>

#include "apps/skarnhold/engine_script_target.h"
#include "apps/skarnhold/frame_times.h"
#include "apps/skarnhold/hud_trace.h"
#include "apps/skarnhold/room_trace.h"
#include "apps/skarnhold/script.h"
#include "apps/skarnhold/script_runner.h"
#include "apps/skarnhold/soldier_trace.h"
#include "apps/skarnhold/trace.h"
#include "apps/skarnhold/trace_probe.h"
#include "content/component_types.h"
#include "content/content_loader.h"
#include "content/install.h"
#include "engine/core/engine.h"
#include "engine/core/frame_driver.h"
#include "engine/core/monotonic_clock.h"
#include "engine/install/engine_modules.h"
#include "game/match/game_modules.h"
#include "game/match/service_config.h"
#include "net/package/client_modules.h"
#include "net/package/network_client.h"
#include "net/transport/transport.h"
#include "platform/gles/frame_renderer.h"
#include "platform/host/host_platform.h"
#include "platform/web/page_store.h"
#include "platform/web/web_front_end.h"

namespace {

// clang-format off
EM_JS(char*, PageConfig, (), {
  const text = JSON.stringify(Module.skarnholdConfig || {});
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});
EM_JS(char*, PageHost, (), {
  const text = (typeof location !== 'undefined' && location.hostname) || '127.0.0.1';
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});
EM_JS(void, PushTraceLine, (const char* line, int size), {
  (Module.skarnholdTrace = Module.skarnholdTrace || []).push(UTF8ToString(line, size));
});
EM_JS(void, PublishFigures, (int frames, double workMedian, double workP95, double intervalMedian, int drawCalls), {
  Module.skarnholdFigures = {frames: frames, workMedianMs: workMedian, workP95Ms: workP95,
                             intervalMedianMs: intervalMedian, drawCalls: drawCalls};
});
EM_JS(void, PublishStatus, (const char* text), { Module.skarnholdStatus = UTF8ToString(text); });
// clang-format on

constexpr std::uint16_t kDefaultWebSocketPort = 7781;
constexpr std::size_t kFiguresOverFrames = 300;
constexpr std::int64_t kStoreCheckFrames = 30;  // how often the store's file is compared

std::string TakeText(char* text) {
  std::string out = text != nullptr ? text : "";
  free(text);
  return out;
}

// Lines written to it go to the page, one at a time.
class PageLines final : public std::streambuf {
 protected:
  int overflow(int c) override {
    if (c == traits_type::eof()) return 0;
    if (c == '\n') {
      PushTraceLine(line_.data(), static_cast<int>(line_.size()));
      line_.clear();
    } else {
      line_.push_back(static_cast<char>(c));
    }
    return c;
  }

 private:
  std::string line_;
};

struct Run {
  PageLines lines;
  std::ostream traceStream{&lines};
  skarnhold::TraceWriter trace{&traceStream};
  std::unique_ptr<platform::PageStore> store;
  std::shared_ptr<const content::GameContent> content;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<platform::WebFrontEnd> frontEnd;
  std::unique_ptr<skarnhold::SoldierTrace> soldierTrace;
  std::unique_ptr<skarnhold::HudTrace> hudTrace;
  skarnhold::TraceProbe* probe = nullptr;
  std::unique_ptr<skarnhold::EngineScriptTarget> target;
  std::unique_ptr<skarnhold::ScriptRunner> runner;
  engine::SteadyClock clock;
  std::unique_ptr<engine::FrameDriver> driver;
  skarnhold::FrameTimes work{kFiguresOverFrames}, intervals{kFiguresOverFrames};
  std::optional<std::chrono::steady_clock::time_point> lastTick;
  bool ended = false;
  std::string hudAnswer;

  void End(bool ok, const std::string& reason) {
    if (ended) return;
    ended = true;
    store->WriteBackIfChanged();
    probe->Write("end", {{"ok", ok}, {"reason", reason}});
    PublishStatus(((ok ? "done: " : "FAILED: ") + reason).c_str());
    driver->Stop();
  }
};

void Fail(const std::string& why) {
  PushTraceLine(why.data(), static_cast<int>(why.size()));
  PublishStatus(("FAILED: " + why).c_str());
}

// The browser's animation callback: the frames due, never blocking.
void Tick(void* user) {
  auto& run = *static_cast<Run*>(user);
  if (run.ended) return;
  const auto start = std::chrono::steady_clock::now();
  if (run.lastTick) run.intervals.Add(std::chrono::duration<double>(start - *run.lastTick).count());
  run.lastTick = start;
  if (run.driver->Tick() > 0) {
    run.work.Add(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (run.driver->FramesRun() % 30 == 0) {
      PublishFigures(static_cast<int>(run.work.Count()), run.work.Quantile(0.5) * 1e3, run.work.Quantile(0.95) * 1e3,
                     run.intervals.Quantile(0.5) * 1e3, run.frontEnd->Renderer().Stats().drawCalls);
    }
  }
}

// The module instance's one run (a page runs one peer), for the page's questions below.
Run* theRun = nullptr;

std::uint64_t EntropySeed() {
  std::random_device device;
  const std::uint64_t high = device(), low = device();
  return (high << 32) ^ low;
}

}  // namespace

// Where the HUD element `name` is on the page, as JSON {"x":..,"y":..} in CSS pixels from the
// canvas's top-left, or "null" while it is not shown: for tests that touch the HUD.
extern "C" EMSCRIPTEN_KEEPALIVE const char* skarnhold_hud_point(const char* name) {
  engine::Vec2 centre{};
  if (theRun == nullptr || theRun->target == nullptr || !theRun->target->FindHudElement(name, centre)) return "null";
  double x = 0, y = 0;
  theRun->frontEnd->RenderToPage(centre.x, centre.y, x, y);
  std::string& answer = theRun->hudAnswer;
  answer = "{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + "}";
  return answer.c_str();
}

// The client's smoothed round trip to the relay in milliseconds (0 before the first answer).
extern "C" EMSCRIPTEN_KEEPALIVE int skarnhold_round_trip_ms() {
  return theRun != nullptr && theRun->engine != nullptr ? theRun->engine->Get<net::NetworkClient>().RoundTripMs() : 0;
}

// The run, once the browser's copy of the store is in.
void Start(Run* run) {
  const std::optional<engine::Data> config = engine::Data::Parse(TakeText(PageConfig()));
  const auto text = [&](std::string_view key) {
    const engine::Data* v = config ? config->Find(key) : nullptr;
    return v != nullptr && v->IsString() ? v->AsString() : std::string();
  };

  std::string host = TakeText(PageHost());
  std::uint16_t port = kDefaultWebSocketPort;
  if (const std::string relay = text("relay"); !relay.empty() && !net::ParseAddress(relay, host, port)) {
    Fail("the relay address \"" + relay + "\" is not HOST:PORT");
    return;
  }
  std::optional<skarnhold::Script> script;
  std::string error;
  if (const std::string source = text("script"); !source.empty()) {
    if (!(script = skarnhold::ParseScript(source, "the page's script", &error))) {
      Fail(error);
      return;
    }
  }

  engine::ComponentTypes types;
  content::RegisterComponentTypes(types);
  // The page's data holds the content and the fonts at the host's own paths.
  engine::Platform page = platform::HostFiles();
  page.clock = &run->clock;
  page.storePath = platform::PageStore::kPath;
  run->content = content::LoadContent(page.assetRoot, &types, &error);
  if (!run->content) {
    Fail("the game's content cannot be loaded: " + error);
    return;
  }
  engine::EngineOptions engineOptions;
  engineOptions.platform = page;
  const engine::Data* seed = config ? config->Find("seed") : nullptr;
  engineOptions.seed =
      seed != nullptr && seed->IsNumber() ? static_cast<std::uint64_t>(seed->AsNumber()) : EntropySeed();
  run->engine = std::make_unique<engine::Engine>(engineOptions);
  engine::Engine& engine = *run->engine;
  engine.GetLog().SetListener([run](const engine::Log::Line& line) {
    const char* level = line.level == engine::Log::Level::Error     ? "error"
                        : line.level == engine::Log::Level::Warning ? "warning"
                                                                    : "info";
    run->trace.Write(run->engine->GetTime().time, run->engine->GetTime().frameCount, "log",
                     {{"level", level}, {"text", line.text}});
  });
  run->trace.Write(0, 0, "start",
                   {{"seed", std::to_string(engineOptions.seed)}, {"relay", host + ":" + std::to_string(port)}});
  engine.GetDisplay().SetScreenSize(1280, 720);
  engine::InstallEngineModules(engine);
  net::InstallClientModules(engine);
  game::InstallGameModules(engine);
  content::Install(engine, run->content);
  game::ServiceConfig& service = engine.Get<game::ServiceConfig>();
  service.host = host;
  service.port = port;

  run->probe = engine.CreateObject("TraceProbe")->AddComponent<skarnhold::TraceProbe>();
  run->probe->trace = &run->trace;
  skarnhold::TraceRoomEvents(engine, run->trace);
  run->soldierTrace = std::make_unique<skarnhold::SoldierTrace>(engine, run->trace);
  run->hudTrace = std::make_unique<skarnhold::HudTrace>(engine, run->trace);
  run->frontEnd = platform::WebFrontEnd::Open(engine, "#canvas", &error);
  if (!run->frontEnd) {
    Fail("the page cannot draw: " + error);
    return;
  }
  for (const content::Sprite& sprite : run->content->sprites)
    run->frontEnd->AddImage(sprite.name, sprite.width, sprite.height, sprite.rgba);
  engine.LoadScene(0);

  run->target = std::make_unique<skarnhold::EngineScriptTarget>(engine);
  if (script) {
    run->runner = std::make_unique<skarnhold::ScriptRunner>(
        std::move(*script), "the page's script", *run->target, [run](const skarnhold::ScriptCommand& c) {
          engine::Data::Table fields{{"line", c.line}, {"command", std::string(skarnhold::CommandName(c.kind))}};
          if (!c.text.empty()) fields.emplace_back("text", c.text);
          run->probe->Write("script", std::move(fields));
        });
  }
  run->driver = std::make_unique<engine::FrameDriver>(engine, run->clock, engine::FramePacing::RealTime());
  run->driver->SetAfterFrame([run] {
    run->frontEnd->Present();
    run->probe->CheckDisplay();
    run->probe->CheckGui();
    run->soldierTrace->AfterFrame();
    run->hudTrace->Check();
    if (run->driver->FramesRun() % kStoreCheckFrames == 0) run->store->WriteBackIfChanged();
    if (run->runner) {
      const skarnhold::ScriptRunner::Status status = run->runner->Update();
      if (status == skarnhold::ScriptRunner::Status::Failed) return run->End(false, run->runner->Error());
      if (status == skarnhold::ScriptRunner::Status::Done)
        return run->End(true, run->runner->QuitRequested() ? "the script quit" : "the script ended");
    }
    if (run->engine->QuitRequested()) run->End(true, "the game quit");
  });
  PublishStatus("running");
  emscripten_set_main_loop_arg(Tick, run, 0, EM_FALSE);
}

int main() {
  auto* run = new Run();  // lives as long as the page
  theRun = run;
  run->store = std::make_unique<platform::PageStore>([run] { Start(run); });
  return 0;
}
