#include "engine/install/engine_modules.h"

#include "engine/anim/animation_system.h"
#include "engine/audio/audio_system.h"
#include "engine/canvas/canvas_system.h"
#include "engine/core/engine.h"
#include "engine/gui/gui.h"
#include "engine/physics/physics.h"
#include "engine/render/render_scene.h"
#include "engine/render/texture_library.h"
#include "engine/text/fonts.h"

namespace engine {

void InstallEngineModules(Engine& engine) {
  // Creation order matters only where a module finds another as it is made: the GUI takes the
  // fonts, the render scene its textures.
  engine.Emplace<Fonts>();
  engine.Emplace<Gui>();
  engine.Emplace<CanvasSystem>();
  engine.Emplace<Physics>();
  engine.Emplace<AnimationSystem>();
  engine.Emplace<AudioSystem>();
  engine.Emplace<TextureLibrary>();
  engine.Emplace<RenderScene>();
}

}  // namespace engine
