// The engine instance: services, modules and the frame.
#include "engine/core/engine.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>

#include "engine/core/assert.h"
#include "engine/core/invocations.h"
#include "engine/core/routine_scheduler.h"
#include "engine/store/key_value_store.h"

namespace engine {

Engine::Engine(EngineOptions options)
    : options_(std::move(options)),
      random_(options_.seed),
      log_(options_.logPrefix),
      routines_(std::make_unique<RoutineScheduler>(*this)),
      invocations_(std::make_unique<Invocations>(*this)) {
  log_.SetEcho(options_.echoLog);
  store_ = std::make_unique<KeyValueStore>(options_.platform.storePath, &log_);
  // Built once so that RunGuiPasses can hand the same callable to a module or run it itself. The
  // caller id is set only around each OnGUI, so GuiCaller is empty between components.
  drawAllGui_ = [this] {
    RunPhase(kListGui, [this](Component& c) {
      guiCaller_ = c.Id();
      c.OnGUI();
      guiCaller_ = {};
    });
  };
}

Engine::~Engine() {
  // Objects go first: their OnDestroy may still talk to modules and the store. Modules go in
  // the reverse order of their creation, each one no longer found while it is torn down.
  DestroyAllObjects();
  while (!modules_.empty()) {
    std::unique_ptr<Module> last = std::move(modules_.back().module);
    modules_.pop_back();
    std::erase(moduleOrder_, last.get());
    last.reset();
  }
  DestroyAllObjects();  // whatever a module's teardown left behind
  routines_.reset();
  invocations_.reset();
  if (!store_->Path().empty()) store_->Save();
}

// Works from the back and rereads the list every round, since destroying a root can add or remove
// others. An id that no longer resolves is popped here, or the loop would never end.
void Engine::DestroyAllObjects() {
  while (!roots_.empty()) {
    if (GameObject* root = ResolveObject(roots_.back())) {
      DestroyObjectNow(*root);
    } else {
      roots_.pop_back();
    }
  }
}

// Matches the exact type only: asking for a base class does not find a module derived from it.
Module* Engine::FindModule(const std::type_info& type) const {
  for (const ModuleEntry& m : modules_)
    if (*m.type == type) return m.module.get();
  return nullptr;
}

namespace {

// The demangled text is allocated with malloc, hence std::free as the deleter. When demangling
// fails, the raw type name is used.
std::string ReadableName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name != nullptr ? std::string(name.get()) : std::string(type.name());
}

}  // namespace

void Engine::CheckCanEmplace(const std::type_info& type) const {
  if (inFrame_) {
    SKARNHOLD_FATAL(("engine module " + ReadableName(type) +
                     " created during a frame: the composition root creates modules before the frames start")
                        .c_str());
  }
  if (FindModule(type) != nullptr) SKARNHOLD_FATAL(("engine module " + ReadableName(type) + " created twice").c_str());
}

void Engine::MissingModule(const std::type_info& type) const {
  SKARNHOLD_FATAL(("engine module " + ReadableName(type) +
                   " is missing: the composition root creates it with Engine::Emplace before use")
                      .c_str());
}

void Engine::AddModule(const std::type_info& type, ModuleStage stage, std::unique_ptr<Module> module) {
  Module* added = module.get();
  modules_.push_back(ModuleEntry{&type, std::move(module), stage});
  // After every module of the same or an earlier stage: within a stage, creation order.
  auto at = moduleOrder_.begin();
  // Counting gives the insert position because the order is already sorted by stage. With A in
  // stage 1 and B in stage 2, a new C in stage 1 counts only A and lands between them.
  for (const ModuleEntry& m : modules_)
    if (m.module.get() != added && m.stage <= stage) ++at;
  moduleOrder_.insert(at, added);
}

// Iterates the live list, which must not grow meanwhile; CheckCanEmplace ensures that by refusing
// new modules while a frame runs.
template <class Hook>
void Engine::RunModules(Hook hook) {
  for (Module* m : moduleOrder_) hook(*m);
}

// --- the frame ---

void Engine::Step(double unscaledSeconds) {
  const FrameClock::Tick tick = clock_.Advance(unscaledSeconds, time_.timeScale);
  ++time_.frameCount;
  time_.unscaledDeltaTime = tick.unscaledDeltaTime;
  time_.deltaTime = tick.deltaTime;
  time_.unscaledTime += tick.unscaledSeconds;
  time_.time += tick.scaledSeconds;

  inFrame_ = true;
  input_.BeginFrame();
  RunModules([](Module& m) { m.OnFrameBegin(); });

  for (int s = 0; s < tick.fixedSteps; ++s) {
    time_.inFixedStep = true;
    // Fixed callbacks read the fixed step as their delta. The frame's own delta is put back after
    // each step, so Update never sees the fixed one.
    time_.deltaTime = time_.fixedDeltaTime;
    time_.fixedTime += Time::kFixedStep;
    RunPhase(kListFixed, [](Component& c) { c.FixedUpdate(); });
    RunModules([](Module& m) { m.OnFixedStep(); });
    time_.inFixedStep = false;
    time_.deltaTime = tick.deltaTime;
  }

  RunStarts();
  RunPhase(kListUpdate, [](Component& c) { c.Update(); });
  routines_->RunFrame();
  invocations_->RunDue();
  RunModules([](Module& m) { m.OnAnimate(); });
  RunPhase(kListLate, [](Component& c) { c.LateUpdate(); });
  RunModules([](Module& m) { m.OnLateUpdate(); });
  // A load requested in Update happens in this same frame and the GUI already draws the new scene;
  // one requested from OnGUI waits for the next frame.
  ProcessSceneLoad();
  RunGuiPasses();
  routines_->RunEndOfFrame();
  FlushDestruction();
  RunModules([](Module& m) { m.OnFrameEnd(); });
  inFrame_ = false;
}

// The first module that returns true has taken over the GUI passes, and later ones are not asked.
// If none does, the GUI is drawn once.
void Engine::RunGuiPasses() {
  for (Module* m : moduleOrder_)
    if (m->RunGuiPasses(drawAllGui_)) return;
  drawAllGui_();
}

void Engine::Advance(int frames, double frameSeconds) {
  for (int i = 0; i < frames; ++i) Step(frameSeconds);
}

void Engine::AdvanceSeconds(double seconds, double frameSeconds) {
  // Written as a negation so that NaN is refused along with zero and negative steps, which would
  // never reach the end time.
  if (!(frameSeconds > 0)) return;
  // Ending slightly early absorbs rounding: ten additions of 0.1 give just under 1.0 in doubles,
  // which would otherwise cost an eleventh frame.
  const double end = time_.unscaledTime + seconds - Time::kDueTolerance;
  while (time_.unscaledTime < end) Step(frameSeconds);
}

// --- scenes ---

void Engine::LoadScene(int buildIndex) {
  if (scenes_.ByIndex(buildIndex) == nullptr) {
    log_.Error("LoadScene: no scene with build index " + std::to_string(buildIndex));
    return;
  }
  // Only records the request. A later valid request in the same frame replaces it, while an
  // unknown scene leaves it standing.
  requestedScene_ = buildIndex;
}

void Engine::LoadScene(std::string_view name) {
  const int index = scenes_.IndexOf(name);
  if (index < 0) {
    log_.Error("LoadScene: no scene named \"" + std::string(name) + "\"");
    return;
  }
  requestedScene_ = index;
}

const std::string& Engine::ActiveSceneName() const {
  const SceneInfo* scene = scenes_.ByIndex(activeScene_);
  return scene != nullptr ? scene->name : noSceneName_;
}

void Engine::ProcessSceneLoad() {
  if (requestedScene_ < 0) return;
  const int index = requestedScene_;
  // Cleared before any callback runs, so a LoadScene made while this scene is built or announced
  // is kept for the next frame.
  requestedScene_ = -1;
  const SceneInfo* scene = scenes_.ByIndex(index);
  if (scene == nullptr) return;

  // Everything goes except the roots kept across loads (and what hangs below them).
  std::vector<SlotId> doomed;
  for (SlotId id : roots_)
    if (GameObject* o = ResolveObject(id); o != nullptr && !o->keepAcrossLoads_) doomed.push_back(id);
  // Ids are collected first because destruction edits the root list, and resolved again here
  // because destroying one root may already have removed another.
  for (SlotId id : doomed)
    if (GameObject* o = ResolveObject(id)) DestroyObjectNow(*o);

  activeScene_ = index;
  if (scene->build) scene->build(*this);

  // Snapshot of the listeners in slot order, including those on kept objects. Components created
  // by these callbacks are not told of this load, and each id is resolved again in case an earlier
  // callback destroyed its component.
  std::vector<SlotId> notify;
  for (std::uint32_t slot = 0; slot < components_.size(); ++slot)
    if (const Component* c = components_[slot]; c != nullptr && (c->phases_ & kPhaseSceneLoaded) != 0)
      notify.push_back(c->id_);
  for (SlotId id : notify)
    if (Component* c = ResolveComponent(id); c != nullptr && c->IsActiveAndEnabled()) c->OnSceneLoaded(index);
  RunModules([index](Module& m) { m.OnSceneLoaded(index); });
}

}  // namespace engine

namespace engine {

template <class Hook>
void Engine::RunPhase(int list, Hook hook) {
  PhaseList& phase = lists_[list];
  ++iterating_;
  // Components that join during the phase sit past `count` and act from the next phase on.
  const std::size_t count = phase.items.size();
  // Uses an index because a callback may add components and reallocate the list. A component that
  // left during the phase is a null entry and is skipped.
  for (std::size_t i = 0; i < count; ++i)
    if (Component* c = phase.items[i]) hook(*c);
  --iterating_;
  // Phases can nest, so only the outermost one compacts. It checks all four lists, because a
  // callback in one phase can leave holes in the others.
  if (iterating_ == 0)
    for (int l = 0; l < 4; ++l)
      if (lists_[l].holes != 0) CompactPhase(l);
}

}  // namespace engine
