#pragma once
// One engine instance: a peer's whole world. Everything that a game treats as process-wide hangs
// off it (objects, time, random numbers, input, display, store, log, modules), so several
// instances run side by side in one process without touching each other.
//
// Frame order (Step):
//   1. input latched
//   2. modules' frame begin (network dispatch)
//   3. fixed steps, each: fixed-step callbacks, then modules' fixed step (physics, triggers)
//   4. Start of components not yet started
//   5. per-frame callbacks (Update)
//   6. routines resumed and due invocations called, then modules' animate (clip animation)
//   7. after-update callbacks (LateUpdate), then modules' late update (audio)
//   8. scene load requests
//   9. GUI passes
//  10. end-of-frame waits resumed
//  11. pending destruction flushed (requested and delayed), modules' frame end
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/component_kind.h"
#include "engine/core/display.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/module.h"
#include "engine/core/object_template.h"
#include "engine/core/platform.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/slot_map.h"
#include "engine/core/time.h"
#include "engine/math/types.h"

namespace engine {

class KeyValueStore;
class RoutineScheduler;
class Invocations;

struct EngineOptions {
  std::uint64_t seed = 1;
  Platform platform{};  // the host's paths and clock; the default has none (store in memory)
  std::string logPrefix{};  // prepended to echoed log lines ("[peer 2] ")
  bool echoLog = true;
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // --- the frame ---
  // Runs one frame of `unscaledSeconds` (the frame driver calls this, on either clock).
  void Step(double unscaledSeconds);
  // Runs `frames` frames of `frameSeconds` each.
  void Advance(int frames, double frameSeconds);
  // Runs frames of `frameSeconds` until `seconds` of unscaled time have passed.
  void AdvanceSeconds(double seconds, double frameSeconds);
  // Asks the frame driver to stop.
  void Quit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }

  // --- services ---
  const Platform& GetPlatform() const { return options_.platform; }
  const Time& GetTime() const { return time_; }
  void SetTimeScale(float scale) { time_.timeScale = scale < 0 ? 0 : scale; }
  Random& GetRandom() { return random_; }
  Log& GetLog() { return log_; }
  Input& GetInput() { return input_; }
  Display& GetDisplay() { return display_; }
  KeyValueStore& Store() { return *store_; }
  ComponentTypes& Types() { return types_; }
  TemplateLibrary& Templates() { return templates_; }
  SceneList& Scenes() { return scenes_; }

  // --- modules (engine/core/module.h) ---
  // Creates the module T from `args` (after this engine, when T's constructor takes it first).
  // Only the composition root does this, before the frames start: creating one during a frame,
  // or a second one of a type, stops the process with the type's name.
  template <class T, class... Args>
  T& Emplace(Args&&... args);
  // The module T, which must exist: a missing one stops the process with the type's name.
  template <class T>
  T& Get() const;
  // The module T, or nullptr.
  template <class T>
  T* Find() const;

  // --- objects ---
  GameObject* CreateObject(std::string name = "GameObject", Transform* parent = nullptr);
  // Copies an object with its whole subtree and components; references inside the copied tree
  // point into the copy.
  GameObject* Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent = nullptr);
  GameObject* Instantiate(const ObjectTemplate& tmpl, Vec3 position, Quat rotation, Transform* parent = nullptr);
  // By template name; nullptr (and an error line) when there is no such template.
  GameObject* Instantiate(std::string_view templateName, Vec3 position, Quat rotation, Transform* parent = nullptr);

  // Destroyed at the end of the frame (or after `delaySeconds` of game time).
  void Destroy(GameObject* object, float delaySeconds = 0);
  void Destroy(Component* component, float delaySeconds = 0);
  void DestroyImmediate(GameObject* object);
  void DestroyImmediate(Component* component);
  // The object (a root, or moved to the root) survives scene loads.
  void KeepAcrossLoads(GameObject* object);

  // Root objects, in creation order.
  std::vector<GameObject*> Roots() const;
  // First active object with that name anywhere ("a/b" walks from a root).
  GameObject* FindObject(std::string_view nameOrPath) const;
  std::vector<GameObject*> FindObjectsWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType() const;
  template <class T>
  std::vector<T*> FindObjectsOfType() const;
  std::size_t ObjectCount() const;

  // --- scenes ---
  // Requests a load; it happens at the frame's scene-load point. Unknown scenes are logged.
  void LoadScene(int buildIndex);
  void LoadScene(std::string_view name);
  int ActiveSceneIndex() const { return activeScene_; }
  const std::string& ActiveSceneName() const;

  // The component whose GUI callback is running, while one runs (the GUI module keeps each
  // component's drawing state apart).
  SlotId GuiCaller() const { return guiCaller_; }

  // --- internal, used by components, routines and handles ---
  GameObject* ResolveObject(SlotId id) const;
  Component* ResolveComponent(SlotId id) const;
  RoutineScheduler& Routines() { return *routines_; }
  Invocations& GetInvocations() { return *invocations_; }
  // Brings a component's callbacks in line with its enabled state and its object's activity.
  void OnComponentActivityChanged(Component& c);
  // A fresh value for Transform::Version.
  unsigned NextTransformVersion() { return ++transformVersion_; }
  // The newest version handed out: unchanged as long as no transform has changed.
  unsigned TransformVersion() const { return transformVersion_; }
  // The objects whose own transform changed since the last take, each once, into `out` (which is
  // replaced). False when more changed than the list keeps: then any transform may have changed.
  // The physics world takes them when it brings its colliders up to date.
  bool TakeTouchedTransforms(std::vector<SlotId>& out);

 private:
  // Components of one phase, in activation order. Leaving a list leaves a hole that is closed
  // after the phase, so iteration survives changes made by the callbacks it runs.
  struct PhaseList {
    std::vector<Component*> items;
    std::size_t holes = 0;
  };
  struct DelayedDestroy {
    SlotId object;
    SlotId component;
    double dueTime;
  };
  struct ModuleEntry {
    const std::type_info* type;
    std::unique_ptr<Module> module;
    ModuleStage stage;
  };
  template <class T>
  static constexpr ModuleStage StageOf() {
    if constexpr (requires { T::kStage; }) {
      return T::kStage;
    } else {
      return ModuleStage::Game;
    }
  }
  Module* FindModule(const std::type_info& type) const;
  void CheckCanEmplace(const std::type_info& type) const;
  [[noreturn]] void MissingModule(const std::type_info& type) const;
  void AddModule(const std::type_info& type, ModuleStage stage, std::unique_ptr<Module> module);
  template <class Hook>
  void RunModules(Hook hook);
  void DestroyAllObjects();

  friend class GameObject;
  friend class Component;
  friend class Transform;
  GameObject* NewObject(std::string name, Transform* parent);
  SlotId AllocComponent(Component* component);
  void ReleaseComponentSlot(SlotId id);
  void RegisterComponent(GameObject& owner, Component& c, std::uint32_t phases);
  void AddToPhases(Component& c);
  void RemoveFromPhases(Component& c);
  template <class Hook>
  void RunPhase(int list, Hook hook);
  void CompactPhase(int list);
  void RunStarts();
  void RunGuiPasses();
  void ProcessSceneLoad();
  void FlushDestruction();
  void DestroyObjectNow(GameObject& object);
  void ReleaseObject(GameObject& object);
  void DestroyComponentNow(Component& component);
  void RemoveRoot(SlotId id);
  // Awakes and enables the components of a freshly built tree.
  void ActivateTree(GameObject& root);
  GameObject* CopyTree(const GameObject& original, Transform* parent, std::vector<std::pair<SlotId, SlotId>>& objectMap,
                       std::vector<std::pair<SlotId, SlotId>>& componentMap);
  GameObject* BuildTemplateNode(const ObjectTemplate& tmpl, const ObjectSpec& node, Transform* parent,
                                std::vector<std::pair<const ComponentSpec*, Component*>>& built);

  EngineOptions options_;
  Time time_;
  FrameClock clock_;
  Random random_;
  Log log_;
  Input input_;
  Display display_;
  std::unique_ptr<KeyValueStore> store_;
  ComponentTypes types_;
  ComponentKinds kinds_;  // outlives the objects, whose components point at their kinds
  TemplateLibrary templates_;
  SceneList scenes_;
  std::unique_ptr<RoutineScheduler> routines_;
  std::unique_ptr<Invocations> invocations_;
  std::vector<ModuleEntry> modules_;  // in creation order; torn down in reverse
  std::vector<Module*> moduleOrder_;  // by stage, then creation: the order of the frame hooks
  bool inFrame_ = false;

  SlotMap<std::unique_ptr<GameObject>> objects_;
  std::vector<SlotId> roots_;
  SlotMap<Component*> components_;
  static constexpr int kListUpdate = 0, kListFixed = 1, kListLate = 2, kListGui = 3;
  PhaseList lists_[4];
  int iterating_ = 0;  // phases running right now (lists are compacted only when none is)
  std::vector<SlotId> pendingStart_;
  std::vector<SlotId> startScratch_;
  std::vector<SlotId> pendingDestroyObjects_;
  std::vector<SlotId> pendingDestroyComponents_;
  std::vector<SlotId> destroyScratch_;
  std::vector<DelayedDestroy> delayedDestroy_;
  std::function<void()> drawAllGui_;
  SlotId guiCaller_;
  int building_ = 0;  // trees under construction: their components wake up once complete
  unsigned transformVersion_ = 0;
  // Objects whose transform changed since the last take; a transform is listed once per take.
  static constexpr std::size_t kMostTouched = 256;
  std::vector<SlotId> touched_;
  bool touchedOverflow_ = false;
  unsigned touchRound_ = 1;  // the take being filled; a transform marked with it is listed
  int requestedScene_ = -1;
  int activeScene_ = -1;
  std::string noSceneName_;
  bool quitRequested_ = false;
};

template <class T, class... Args>
T& Engine::Emplace(Args&&... args) {
  static_assert(std::is_base_of_v<Module, T>, "a module derives from engine::Module");
  CheckCanEmplace(typeid(T));
  std::unique_ptr<T> owned;
  if constexpr (std::is_constructible_v<T, Engine&, Args...>) {
    owned = std::make_unique<T>(*this, std::forward<Args>(args)...);
  } else {
    owned = std::make_unique<T>(std::forward<Args>(args)...);
  }
  T& ref = *owned;
  AddModule(typeid(T), StageOf<T>(), std::move(owned));
  return ref;
}

template <class T>
T& Engine::Get() const {
  Module* m = FindModule(typeid(T));
  if (m == nullptr) MissingModule(typeid(T));
  return static_cast<T&>(*m);
}

template <class T>
T* Engine::Find() const {
  return static_cast<T*>(FindModule(typeid(T)));
}

template <class T>
T* Engine::FindObjectOfType() const {
  for (GameObject* root : Roots())
    if (T* t = root->GetComponentInChildren<T>()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Engine::FindObjectsOfType() const {
  std::vector<T*> out;
  for (GameObject* root : Roots()) root->AppendComponentsInChildren<T>(false, out);
  return out;
}

}  // namespace engine
