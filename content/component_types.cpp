#include "content/component_types.h"

#include "engine/core/object_template.h"
#include "engine/physics/collider.h"
#include "game/match/connect_menu.h"
#include "game/windows/options_settings.h"
#include "game/windows/room_components.h"
#include "game/windows/setup_gui_styles.h"
#include "net/package/network_identity.h"

namespace content {

void RegisterComponentTypes(engine::ComponentTypes& types) {
  types.Register<engine::BoxCollider>("BoxCollider");
  types.Register<engine::SphereCollider>("SphereCollider");
  types.Register<engine::CapsuleCollider>("CapsuleCollider");
  types.Register<net::NetworkIdentity>("NetworkIdentity");
  types.Register<game::ConnectMenu>("ConnectMenu");
  types.Register<game::SetupGUIStyles>("SetupGUIStyles");
  types.Register<game::OptionsSettings>("OptionsSettings");
  game::RegisterRoomComponents(types);
}

}  // namespace content
