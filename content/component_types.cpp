#include "content/component_types.h"

#include "engine/core/object_template.h"
#include "engine/physics/collider.h"
#include "game/match/match_types.h"
#include "game/windows/window_types.h"
#include "net/package/network_identity.h"

namespace content {

void RegisterComponentTypes(engine::ComponentTypes& types) {
  types.Register<engine::BoxCollider>("BoxCollider");
  types.Register<engine::SphereCollider>("SphereCollider");
  types.Register<engine::CapsuleCollider>("CapsuleCollider");
  types.Register<net::NetworkIdentity>("NetworkIdentity");
  game::RegisterMatchTypes(types);
  game::RegisterWindowTypes(types);
}

}  // namespace content
