/*
 * Builds the GUI's shared text styles from one skin. On Awake the skin is looked up by its scene
 * name, with the default skin standing in when none is found, and goes with the two close button
 * textures to Apply, which stores it in the shared settings and derives the styles from it. Apply
 * is static and writes only to the table passed in, so it needs no component.
 */
#include "game/windows/setup_gui_styles.h"

#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/gui/gui_style.h"
#include "game/settings/game_settings.h"
#include "game/settings/gui_styles.h"
#include "game/settings/skin_library.h"

namespace game {
namespace {

using engine::TextAnchor;

// An empty style in the skin's font with white text; named so that draw lists say which it is.
engine::GuiStyle Plain(const char* name, const engine::GuiSkin& skin, int size, TextAnchor alignment) {
  engine::GuiStyle s(name);
  s.font = skin.font;
  s.normal.textColor = engine::Color::White();
  s.fontSize = size;
  s.alignment = alignment;
  return s;
}

// Keeps everything of the source style but its name and alignment; without the new name, draw
// lists would show the source's.
engine::GuiStyle CopyOf(const engine::GuiStyle& from, const char* name, TextAnchor alignment) {
  engine::GuiStyle s = from;
  s.name = name;
  s.alignment = alignment;
  return s;
}

}  // namespace

void SetupGUIStyles::Apply(GuiStyles& styles, std::shared_ptr<const engine::GuiSkin> skin, const std::string& close,
                           const std::string& closeHover) {
  // A null skin becomes the default one, so k below refers to a live skin either way. The
  // reference stays valid because styles.guiSkin holds the skin and is not reassigned further
  // down.
  styles.guiSkin = skin ? std::move(skin) : std::make_shared<const engine::GuiSkin>(engine::GuiSkin::Default());
  const engine::GuiSkin& k = *styles.guiSkin;

  styles.headerStyle = Plain("headerStyle", k, 35, TextAnchor::MiddleCenter);

  styles.closeButtonStyle = engine::GuiStyle("closeButtonStyle");
  styles.closeButtonStyle.normal.background = close;
  styles.closeButtonStyle.hover.background = closeHover;

  styles.roomBrowserHeadersStyle = Plain("roomBrowserHeadersStyle", k, k.label.fontSize, TextAnchor::MiddleLeft);
  styles.roomBrowserHeadersStyle.normal.background = k.scrollView.normal.background;
  styles.roomBrowserHeadersStyle.padding = engine::RectOffset(7);

  styles.createRoomOptionsStyle = CopyOf(k.label, "createRoomOptionsStyle", TextAnchor::MiddleCenter);

  styles.timeStyle = Plain("timeStyle", k, 22, TextAnchor::UpperCenter);

  // The end-of-round banner keeps the default font.
  styles.finalScreenStyle = engine::GuiStyle("finalScreenStyle");
  styles.finalScreenStyle.normal.textColor = engine::Color::White();
  styles.finalScreenStyle.fontSize = 15;
  styles.finalScreenStyle.alignment = TextAnchor::UpperCenter;
  styles.finalScreenStyle.normal.background = k.box.normal.background;
  styles.finalScreenStyle.padding = engine::RectOffset(15);

  styles.hudInfoStyle = Plain("hudInfoStyle", k, 22, TextAnchor::LowerLeft);
  // Must come after hudInfoStyle is filled: it takes over that style's font, white text and size
  // 22, and would copy stale values if moved above it.
  styles.weaponInfoStyle = CopyOf(styles.hudInfoStyle, "weaponInfoStyle", TextAnchor::LowerRight);

  styles.keyPressStyle = CopyOf(k.label, "keyPressStyle", TextAnchor::MiddleCenter);

  styles.buyMenuButtonStyle = CopyOf(k.button, "buyMenuButtonStyle", TextAnchor::MiddleLeft);
  styles.buyMenuButtonStyle.padding = engine::RectOffset(7);

  styles.actionReportStyle = CopyOf(k.label, "actionReportStyle", TextAnchor::UpperRight);
}

void SetupGUIStyles::Awake() {
  engine::Engine& e = GetEngine();
  std::shared_ptr<const engine::GuiSkin> skin = e.Get<SkinLibrary>().Find(guiSkin);
  if (!skin) {
    // Apply would replace a null skin too, but silently; handling it here puts the unmatched name
    // in the log.
    e.GetLog().Error("SetupGUIStyles: there is no GUI skin named \"" + guiSkin + "\"; the default skin is used");
    skin = std::make_shared<const engine::GuiSkin>(engine::GuiSkin::Default());
  }
  Apply(Settings(e).Styles(), std::move(skin), closeIcon, closeIconHover);
}

void SetupGUIStyles::Reflect(engine::Reflector& r) {
  r.Field("guiSkin", guiSkin);
  r.Field("closeIcon", closeIcon);
  r.Field("closeIconHover", closeIconHover);
}

}  // namespace game
