/*
 * Sets the default key bindings and draws the masking value for one engine instance, and converts
 * colours between float channels, bytes and hexadecimal text. Float colours reach text through
 * ToColor32, so both ColorToHex overloads share one digit writer, and HexToColor reads that text
 * back.
 */
#include "game/settings/game_settings.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "game/settings/gui_styles.h"

namespace game {
namespace {

// Large enough that a masked amount never equals its real value, small enough that masked
// cash and ammunition stay far from overflow.
constexpr int kMaskMin = 100000;
constexpr int kMaskMax = 10000000;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Clamping first keeps the cast within a byte's range; the fraction is dropped, so 0.5 becomes
// 127.5 and then 127.
std::uint8_t ToByte(float channel) {
  const float scaled = std::clamp(channel, 0.0f, 1.0f) * 255.0f;
  return static_cast<std::uint8_t>(scaled);
}

}  // namespace

// Keys and names pair up by position, and kBuyMenuKeyIndex relies on B and "Buy Menu" staying at
// index 13. A new binding needs an entry in both lists and a larger kKeyBindingCount.
GameSettings::GameSettings(engine::Engine& engine)
    : playerKeys{engine::Key::Mouse0, engine::Key::Mouse1, engine::Key::Digit3, engine::Key::Digit2,
                 engine::Key::Digit1, engine::Key::R,      engine::Key::W,      engine::Key::S,
                 engine::Key::A,      engine::Key::D,      engine::Key::C,      engine::Key::LeftShift,
                 engine::Key::Space,  engine::Key::B,      engine::Key::F,      engine::Key::T,
                 engine::Key::Y},
      playerKeysNames{"Fire",
                      "Aim",
                      "Primary Weapon",
                      "Secondary Weapon",
                      "Special Weapon",
                      "Reload",
                      "Move Front",
                      "Move Backward",
                      "Move Left",
                      "Move Right",
                      "Crouch",
                      "Sprint/Slow Walk",
                      "Jump",
                      "Buy Menu",
                      "Use",
                      "Chat",
                      "Team Chat"},
      maskingValue_(engine.GetRandom().Range(kMaskMin, kMaskMax)),
      styles_(std::make_unique<GuiStyles>()) {}

// Defined here because the header only forward-declares GuiStyles, and unique_ptr needs the
// complete type to delete it.
GameSettings::~GameSettings() = default;

Color32 GameSettings::ToColor32(const engine::Color& color) {
  return {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
}

std::string GameSettings::ColorToHex(Color32 color) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex(6, '0');
  const std::uint8_t channels[3] = {color.r, color.g, color.b};
  for (int i = 0; i < 3; ++i) {
    // The high four bits come first: 200 is 12 and 8, written as C8.
    hex[static_cast<std::size_t>(2 * i)] = kDigits[channels[i] >> 4];
    hex[static_cast<std::size_t>(2 * i + 1)] = kDigits[channels[i] & 0xF];
  }
  return hex;
}

std::string GameSettings::ColorToHex(const engine::Color& color) { return ColorToHex(ToColor32(color)); }

std::optional<engine::Color> GameSettings::HexToColor(std::string_view hex) {
  // This check keeps the indexing below in bounds. Characters after the sixth are ignored, while a
  // leading hash sign fails as a digit.
  if (hex.size() < 6) return std::nullopt;
  float channels[3];
  for (int i = 0; i < 3; ++i) {
    const int hi = HexDigit(hex[static_cast<std::size_t>(2 * i)]);
    const int lo = HexDigit(hex[static_cast<std::size_t>(2 * i + 1)]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // For example, 7F gives 7 * 16 + 15 = 127, about 0.498.
    channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return engine::Color(channels[0], channels[1], channels[2], 1.0f);
}

GameSettings& Settings(engine::Engine& engine) { return engine.Get<GameSettings>(); }

}  // namespace game
