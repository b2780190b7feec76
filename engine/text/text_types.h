#pragma once
// Small value types shared by everything that draws text (the immediate-mode GUI, the canvas).
#include <cstdint>

namespace engine {

// The nine anchor positions of a text inside its box.
enum class TextAnchor : std::uint8_t {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

// 0 left, 1 centre, 2 right.
constexpr int HorizontalPlace(TextAnchor a) { return static_cast<int>(a) % 3; }
// 0 upper, 1 middle, 2 lower.
constexpr int VerticalPlace(TextAnchor a) { return static_cast<int>(a) / 3; }

enum class FontStyle : std::uint8_t { Normal, Bold, Italic, BoldAndItalic };

constexpr bool IsBold(FontStyle s) { return s == FontStyle::Bold || s == FontStyle::BoldAndItalic; }
constexpr bool IsItalic(FontStyle s) { return s == FontStyle::Italic || s == FontStyle::BoldAndItalic; }
constexpr FontStyle MakeFontStyle(bool bold, bool italic) {
  return bold ? (italic ? FontStyle::BoldAndItalic : FontStyle::Bold)
              : (italic ? FontStyle::Italic : FontStyle::Normal);
}

// Font sizes are whole pixels per em. A size of 0 means "the default".
inline constexpr int kDefaultFontSize = 14;
inline constexpr int kMaxFontSize = 1024;
constexpr int EffectiveFontSize(int size) {
  return size <= 0 ? kDefaultFontSize : (size > kMaxFontSize ? kMaxFontSize : size);
}

}  // namespace engine
