#pragma once
// A subsystem hung off an engine instance (physics, GUI, audio, animation, network client...).
// The composition root (an app, a test rig, the bench) creates each one up front with
// Engine::Emplace<T>(); code reaches it with Get<T>(), which requires it, or Find<T>(), which may
// give none. Modules take part in the frame through these hooks, at the places the frame order
// gives them, and within each hook in the order of their stages, whatever order they were
// created in.
#include <cstdint>
#include <functional>

namespace engine {

class GameObject;

// The order modules take their turn within each frame hook, first to last. A module type
// declares its stage as `static constexpr ModuleStage kStage`; modules of one stage go in the
// order they were created; a type that declares none is in `Game`.
enum class ModuleStage : std::uint8_t {
  Network,  // the client package dispatches what arrived, so everything after it sees that
  Canvas,  // canvas UI: this frame's pointer events
  Physics,  // fixed steps and triggers
  Animation,  // clip animation
  Audio,  // audio advances with the objects where they ended up
  Render,  // the scene model for a renderer
  Gui,  // immediate-mode GUI passes
  Text,  // fonts (no frame hooks)
  Game,  // the game's own modules, and any that declares no stage
};

class Module {
 public:
  virtual ~Module() = default;
  // Before the fixed steps: network dispatch.
  virtual void OnFrameBegin() {}
  // After each fixed step's fixed-step callbacks: physics and triggers.
  virtual void OnFixedStep() {}
  // After the routines and invocations, before the after-update callbacks: clip animation
  // poses the skeletons here, so that after-update callbacks can adjust bones on top of it.
  virtual void OnAnimate() {}
  // After the after-update callbacks (audio advances here, with the objects where they end up).
  virtual void OnLateUpdate() {}
  // The GUI module runs the GUI passes; `drawAll` calls every enabled GUI callback once.
  virtual bool RunGuiPasses(const std::function<void()>& /*drawAll*/) { return false; }
  // After the frame's destruction flush.
  virtual void OnFrameEnd() {}
  // A scene was loaded: the old scene's objects are gone and the new ones exist.
  virtual void OnSceneLoaded(int /*buildIndex*/) {}
  // An object is about to be destroyed (modules drop what they keep about it).
  virtual void OnObjectDestroyed(GameObject& /*object*/) {}
};

}  // namespace engine
