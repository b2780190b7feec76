/*
 * Enters the soldier's components in the engine's table of component types, each under its own
 * kTypeName.
 */
#include "game/player/player_types.h"

#include <string>

#include "engine/core/object_template.h"
#include "game/player/camera_fov.h"
#include "game/player/desktop_controls.h"
#include "game/player/fps_controller.h"
#include "game/player/fps_mouse_look.h"
#include "game/player/fps_weapon_sway.h"
#include "game/player/ladder_script.h"
#include "game/player/soldier_animation.h"
#include "game/player/soldier_damage.h"
#include "game/player/soldier_motion.h"

namespace game {

// A component that templates should be able to name needs its include above and a line here. The
// key is the class's kTypeName constant, so changing that constant also changes the name that
// templates have to use for it.
void RegisterPlayerTypes(engine::ComponentTypes& types) {
  types.Register<CameraFOV>(std::string(CameraFOV::kTypeName));
  types.Register<DesktopControls>(std::string(DesktopControls::kTypeName));
  types.Register<FPSController>(std::string(FPSController::kTypeName));
  types.Register<FPSMouseLook>(std::string(FPSMouseLook::kTypeName));
  types.Register<FPSWeaponSway>(std::string(FPSWeaponSway::kTypeName));
  types.Register<LadderScript>(std::string(LadderScript::kTypeName));
  types.Register<SoldierAnimation>(std::string(SoldierAnimation::kTypeName));
  types.Register<SoldierDamage>(std::string(SoldierDamage::kTypeName));
  types.Register<SoldierMotion>(std::string(SoldierMotion::kTypeName));
}

}  // namespace game
