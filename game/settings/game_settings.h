#pragma once
// The game's constants and the small pieces of state that one component writes and others read.
// One instance per engine (a module), so several peers share a process without sharing state;
// nothing resets it on scene loads or room changes.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/core/input.h"
#include "engine/core/module.h"
#include "engine/math/types.h"
#include "game/settings/masked.h"
#include "game/settings/player_input.h"

namespace engine {
class Engine;
}

namespace game {

class RoomController;
struct GuiStyles;

// A colour with 8-bit channels.
struct Color32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  constexpr bool operator==(const Color32&) const = default;
};

class GameSettings : public engine::Module {
 public:
  static constexpr int kKeyBindingCount = 17;
  // Index of the "Buy Menu" binding, which the round controller checks every frame.
  static constexpr int kBuyMenuKeyIndex = 13;

  explicit GameSettings(engine::Engine& engine);
  ~GameSettings() override;
  GameSettings(const GameSettings&) = delete;
  GameSettings& operator=(const GameSettings&) = delete;

  // The touch controls' hand-over to gameplay, and whether a window holds the input
  // (game/settings/player_input.h).
  PlayerInput input;

  // --- match state shared across components ---
  // Goes stale when the map scene is left; readers test that it is alive.
  engine::Ref<RoomController> roundController;
  int ourTeam = 0;
  std::string currentGameMode;
  std::string errorText;
  float currentFPS = 100;
  bool updateActionReports = false;
  bool updateChatMessages = false;

  // --- view and input ---
  float defaultFOV = 60;
  float currentFOV = defaultFOV;
  std::string currentScopeTexture;  // sprite name; empty for none
  // No scope picture and no zoom: what the view returns to when the soldier dies or goes.
  void EndAiming() {
    currentScopeTexture.clear();
    currentFOV = defaultFOV;
  }
  float mouseSensitivity = 1.5f;
  // The stored quality and sensitivity are read by the first options window of the run; later
  // ones start from the values in effect.
  bool storedOptionsRead = false;

  // --- teams and colours ---
  std::string teamAName = "Swat";
  engine::Color teamAColor{0.24705882f, 0.5058824f, 0.7294118f, 1};
  std::string teamBName = "Militia";
  engine::Color teamBColor{0.3254902f, 0.7490196f, 0.28627452f, 1};
  engine::Color drawColor{0.254f, 1, 0.395f, 1};
  engine::Color hudColor{0.11372549f, 0.8509804f, 0.9490196f, 1};
  engine::Color customRedColor{0.858f, 0.352f, 0.388f, 1};
  engine::Color otherPlayerGUIBoxColor{1, 1, 1, 0.5f};
  engine::Color textShadowColor{0, 0, 0, 0.85f};

  // --- list limits ---
  int actionReportsLimit = 5;
  int chatMessagesLimit = 9;

  // --- key bindings, index-aligned ---
  std::array<engine::Key, kKeyBindingCount> playerKeys;
  std::array<std::string, kKeyBindingCount> playerKeysNames;

  // Cash, prices and ammunition counts are held in memory offset by this per-run value, drawn
  // once from the engine's random numbers when the settings are created (game/settings/masked.h).
  int MaskingValue() const { return maskingValue_; }
  Masked MakeMasked(int realValue) const { return Masked(maskingValue_, realValue); }

  // The shared GUI skin and text styles (game/settings/gui_styles.h).
  GuiStyles& Styles() { return *styles_; }
  const GuiStyles& Styles() const { return *styles_; }

  // Six uppercase hexadecimal digits, red, green, blue; no prefix, no alpha.
  static std::string ColorToHex(Color32 color);
  // Float channels are clamped to 0..1, scaled by 255 and truncated first.
  static std::string ColorToHex(const engine::Color& color);
  // Reads the first six characters as red, green and blue bytes; alpha is 1. Anything that is
  // not six hexadecimal digits gives nothing.
  static std::optional<engine::Color> HexToColor(std::string_view hex);
  static Color32 ToColor32(const engine::Color& color);

 private:
  const int maskingValue_;
  std::unique_ptr<GuiStyles> styles_;
};

// The settings of the engine instance (created on first use).
GameSettings& Settings(engine::Engine& engine);

}  // namespace game
