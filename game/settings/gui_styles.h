#pragma once
// The shared GUI skin and text styles every immediate-mode window of the game draws with.
// Created empty with the settings; the style set-up of the menu fills them once.
#include <memory>

#include "engine/gui/gui_style.h"

namespace game {

struct GuiStyles {
  // None until the style set-up assigns it.
  std::shared_ptr<const engine::GuiSkin> guiSkin;
  engine::GuiStyle headerStyle;  // menu title
  engine::GuiStyle closeButtonStyle;  // window close buttons
  engine::GuiStyle roomBrowserHeadersStyle;  // room-list column heads
  engine::GuiStyle createRoomOptionsStyle;  // room option values, the connecting/error line
  engine::GuiStyle timeStyle;
  engine::GuiStyle finalScreenStyle;  // end-of-round text
  engine::GuiStyle hudInfoStyle;
  engine::GuiStyle weaponInfoStyle;
  engine::GuiStyle keyPressStyle;
  engine::GuiStyle buyMenuButtonStyle;
  engine::GuiStyle actionReportStyle;
};

}  // namespace game
