#pragma once
// A subsystem hung off an engine instance (physics, GUI, audio, animation, network client...).
// Modules are created on first use through Engine::Get<T>() and take part in the frame through
// these hooks, at the places the frame order gives them.
#include <functional>

namespace engine {

class GameObject;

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
