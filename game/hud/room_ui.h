#pragma once
// The in-room heads-up display and touch controls, on the round controller's object in map
// scenes. On its first frame it builds the HUD canvas (hud_elements.h); every frame it reads the
// room into a readout, refreshes the elements (hud_refresh.h), and then polls the touches
// (touch_controls.h), publishing them on the shared input record.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "game/hud/hud_elements.h"
#include "game/hud/hud_readout.h"
#include "game/hud/hud_refresh.h"
#include "game/hud/touch_controls.h"

namespace game {

class RoomController;

class RoomUI : public engine::Behaviour<RoomUI> {
 public:
  static constexpr std::string_view kTypeName = "RoomUI";

  HudSprites sprites;  // template fields

  void Start() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;
  std::string_view TypeName() const override { return kTypeName; }

  // --- for the trace, tests and tools ---
  const HudElements& Elements() const { return elements_; }
  const HudRefresh& Refresh() const { return refresh_; }
  const TouchControls& Touch() const { return touch_; }
  bool Built() const { return built_; }

 private:
  void ReadRoom(const RoomController& rc);
  engine::Sprite ScopeSprite(const std::string& name);

  engine::Ref<RoomController> rc_;
  HudElements elements_;
  HudRefresh refresh_;
  TouchControls touch_;
  bool built_ = false;
  HudReadout readout_;
  std::vector<FeedLineView> feed_;
  std::vector<ChatLineView> chat_;
  engine::Sprite scopeTexture_;  // the last scope looked up
};

}  // namespace game
