/*
 * Assembles a feed or chat line twice in parallel, once with colour tags and once plain, so that
 * text and shadow read alike. Each incoming part is filtered before the HUD's own tags are put
 * around it. Both builders clear the caller's strings first, so one ShadowedLine can be reused for
 * line after line.
 */
#include "game/hud/hud_lines.h"

#include "game/hud/peer_text.h"
#include "game/settings/game_settings.h"

namespace game {
namespace {

void OpenColour(std::string& out, const engine::Color& c) {
  out += "<color=#";
  out += GameSettings::ColorToHex(c);
  out += '>';
}

constexpr std::string_view kCloseColour = "</color>";

}  // namespace

void BuildFeedLine(ShadowedLine& out, std::string_view leftText, std::string_view middleText,
                   std::string_view rightText, const engine::Color& leftColor, const engine::Color& rightColor,
                   const engine::Color& hudColor) {
  const std::string left = ShownPeerText(leftText, kShownPeerNameLength);
  const std::string middle = ShownPeerText(middleText, kShownPeerNameLength);
  const std::string right = ShownPeerText(rightText, kShownPeerNameLength);
  std::string& c = out.coloured;
  std::string& p = out.plain;
  c.clear();
  p.clear();
  // Tested after filtering, so a part that filters down to nothing drops its tags and its space
  // too.
  if (!left.empty()) {
    OpenColour(c, leftColor);
    (c += left) += kCloseColour;
    c += ' ';
    (p += left) += ' ';
  }
  // The middle part and the space after it are written unconditionally; without a right part both
  // strings end in that space.
  OpenColour(c, hudColor);
  (c += middle) += kCloseColour;
  c += ' ';
  (p += middle) += ' ';
  if (!right.empty()) {
    OpenColour(c, rightColor);
    (c += right) += kCloseColour;
    p += right;
  }
}

void BuildChatLine(ShadowedLine& out, std::string_view teamMarker, std::string_view senderName,
                   const engine::Color& senderColor, std::string_view text, const engine::Color& hudColor,
                   std::size_t textLimit) {
  const std::string marker = ShownPeerText(teamMarker, kShownPeerNameLength);
  const std::string sender = ShownPeerText(senderName, kShownPeerNameLength);
  const std::string said = ShownPeerText(text, textLimit);
  std::string& c = out.coloured;
  std::string& p = out.plain;
  c.clear();
  p.clear();
  if (!marker.empty()) {
    OpenColour(c, hudColor);
    (c += marker) += kCloseColour;
    c += ' ';
    (p += marker) += ' ';
  }
  // The colon and its space sit inside the sender's colour tag, before it is closed.
  OpenColour(c, senderColor);
  (c += sender) += ": ";
  c += kCloseColour;
  (p += sender) += ": ";
  OpenColour(c, hudColor);
  (c += said) += kCloseColour;
  p += said;
}

}  // namespace game
