#pragma once
// The activity-feed and chat lines of the HUD: a coloured line for the main text (the HUD's own
// colour tags around each part) and the same words without tags for its shadow. Every text that
// comes from a peer passes through ShownPeerText first (game/hud/peer_text.h).
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/math/types.h"

namespace game {

struct ShadowedLine {
  std::string coloured;
  std::string plain;
};

// "<color=#L>left</color> <color=#H>middle</color> <color=#R>right</color>", the left and right
// parts only when not empty; the plain line "left middle right" likewise.
void BuildFeedLine(ShadowedLine& out, std::string_view leftText, std::string_view middleText,
                   std::string_view rightText, const engine::Color& leftColor, const engine::Color& rightColor,
                   const engine::Color& hudColor);

// "<color=#H>[T]</color> <color=#S>sender: </color><color=#H>text</color>", the team marker only
// for a team message; the text is cut to `textLimit` characters.
void BuildChatLine(ShadowedLine& out, std::string_view teamMarker, std::string_view senderName,
                   const engine::Color& senderColor, std::string_view text, const engine::Color& hudColor,
                   std::size_t textLimit);

}  // namespace game
