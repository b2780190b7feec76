#pragma once
// The engine's standard modules, created in one call by a composition root (an app, a test rig,
// the bench): fonts, the immediate-mode GUI, the canvas UI, physics, clip animation, audio and
// the render scene with its textures. A root that needs only some creates those itself with
// Engine::Emplace; the order of their frame hooks is their declared stage either way.
namespace engine {

class Engine;

void InstallEngineModules(Engine& engine);

}  // namespace engine
