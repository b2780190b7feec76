#pragma once
// The HUD's images, drawn by code: a white square (crosshair bars, the damage flash), the
// hit-direction marker, the movement pad and its knob (also every action button's face), the
// five action icons and a scope picture. White shapes on transparency, so the HUD tints them.
#include <vector>

#include "content/sprite.h"

namespace content {

inline constexpr const char* kHudWhite = "hud/white";
inline constexpr const char* kHudHitMarker = "hud/hit-marker";
inline constexpr const char* kHudPad = "hud/pad";
inline constexpr const char* kHudKnob = "hud/knob";
inline constexpr const char* kHudFireIcon = "hud/fire";
inline constexpr const char* kHudReloadIcon = "hud/reload";
inline constexpr const char* kHudAimIcon = "hud/aim";
inline constexpr const char* kHudJumpIcon = "hud/jump";
inline constexpr const char* kHudSwitchIcon = "hud/switch";
inline constexpr const char* kHudScope = "hud/scope";

std::vector<Sprite> MakeHudSprites();

}  // namespace content
