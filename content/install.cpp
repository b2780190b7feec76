#include "content/install.h"

#include "content/component_types.h"
#include "content/scene_builder.h"
#include "engine/core/engine.h"
#include "game/settings/skin_library.h"

namespace content {

void Install(engine::Engine& engine, std::shared_ptr<const GameContent> content) {
  RegisterComponentTypes(engine.Types());
  for (const engine::ObjectTemplate& t : content->templates) engine.Templates().Add(t);
  const GameContent* c = content.get();
  engine.Scenes().Add({c->menu.name, [c](engine::Engine& e) { BuildObjectScene(e, c->menu); }});
  for (const MapData& map : c->maps) {
    const MapData* m = &map;
    engine.Scenes().Add({map.name, [m](engine::Engine& e) { BuildMap(e, *m); }});
  }
  engine.GetDisplay().SetQualityNames(c->qualityLevels);
  if (c->skin) engine.Get<game::SkinLibrary>().Add(c->skin);
  // The module keeps the content alive for the scene builders above.
  engine.Get<InstalledContent>().content_ = std::move(content);
}

}  // namespace content
