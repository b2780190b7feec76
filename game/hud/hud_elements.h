#pragma once
// The HUD's element tree: one screen-space overlay canvas built in code with every text, image
// and touch-control graphic, in a fixed order with fixed geometry (pixels from the bottom-left
// corner, measured from the screen's corners, edges or centre when the HUD is built; the HUD does
// not scale with the screen's density). The scene owns the objects; the HUD keeps handles.
#include <array>
#include <string>
#include <vector>

#include "engine/canvas/sprite.h"
#include "engine/core/handle.h"
#include "engine/math/types.h"

namespace engine {
class Engine;
class Image;
class Text;
}  // namespace engine

namespace game {

struct TouchLayout;

// Every HUD object sits on the engine's user-interface layer.
inline constexpr int kHudLayer = 5;

// The nine sprites the HUD draws with (template fields of the HUD).
struct HudSprites {
  engine::Sprite whiteTexture;  // the crosshair bars and the red damage screen
  engine::Sprite hitDetectorTexture;  // the four hit-direction markers
  engine::Sprite navigationCircle;  // the movement pad
  engine::Sprite navigationButton;  // the movement knob and every action button's background
  engine::Sprite gunFireIcon, gunReloadIcon, gunAimIcon, jumpIcon, switchWeaponIcon;
};

// What the texts and shadows look like.
struct HudLook {
  std::string font;  // the GUI skin's font
  int actionReportFontSize = 0;  // "AR": the activity-feed style's size; 0 for the default size
  engine::Color hudColor{1, 1, 1, 1};
  engine::Color textShadowColor{0, 0, 0, 1};
};

// A main text drawn over its shadow copy, one pixel right of and below it.
struct ShadowedText {
  engine::Ref<engine::Text> mainText;
  engine::Ref<engine::Text> textShadow;
};

struct HudElements {
  engine::ObjectRef mainCanvas;
  engine::Ref<engine::Text> roundTimeText, hpText, cashText, addMoreCashText, weaponAndAmmoText;
  std::vector<ShadowedText> actionReports;
  std::vector<ShadowedText> chatMessages;
  engine::ObjectRef crosshairRoot;
  std::array<engine::Ref<engine::Image>, 4> crosshairSet;  // top, bottom, left, right
  std::array<engine::Ref<engine::Image>, 4> hitDetectorSet;  // top, bottom, left, right
  engine::Ref<engine::Image> redScreen;
  ShadowedText respawnTimeText, buyMenuText, refillAmmoText;
  engine::Ref<engine::Image> sniperScope;
  engine::Ref<engine::Image> moveCircle, moveButton;
  struct Button {
    engine::Ref<engine::Image> background, icon;
  };
  Button fireButton, reloadButton, aimButton, jumpButton, switchWeaponButton;
};

// Builds the whole tree once, for the engine's current screen, with `actionSlots` feed lines and
// `chatSlots` chat lines, and the areas the touch controls hit-test against.
HudElements InitializeGUI(engine::Engine& engine, const HudSprites& sprites, const HudLook& look, int actionSlots,
                          int chatSlots, TouchLayout& layout);

}  // namespace game
