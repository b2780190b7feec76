#pragma once
// Fills the shared GUI skin and text styles once, when its object is created; the connect
// menu's object carries it, so the styles are ready before the first window is drawn.
#include <memory>
#include <string>

#include "engine/core/component.h"

namespace engine {
struct GuiSkin;
}

namespace game {

struct GuiStyles;

class SetupGUIStyles : public engine::Behaviour<SetupGUIStyles> {
 public:
  // Scene fields: the skin by name (looked up in the GUI's skins) and the close button's
  // textures.
  std::string guiSkin;
  std::string closeIcon;
  std::string closeIconHover;

  void Awake() override;
  void Reflect(engine::Reflector& r) override;
  static constexpr std::string_view kTypeName = "SetupGUIStyles";
  std::string_view TypeName() const override { return kTypeName; }

  // The style table, applied to `styles` from `skin`.
  static void Apply(GuiStyles& styles, std::shared_ptr<const engine::GuiSkin> skin, const std::string& closeIcon,
                    const std::string& closeIconHover);
};

}  // namespace game
