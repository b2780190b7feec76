#pragma once
// Texts that come from other peers (player names, weapon names, feed and chat texts) as the HUD
// shows them inside its own colour tags: cut to a sane length, with control characters, line
// breaks and bidirectional overrides removed, and markup made inert (an invisible word joiner,
// U+2060, after each '<'), so that no peer can restyle, reorder or overflow a HUD line. Applying
// it twice gives the same text as applying it once.
#include <cstddef>
#include <string>
#include <string_view>

namespace game {

// Names and feed texts are cut to this many characters.
inline constexpr std::size_t kShownPeerNameLength = 64;

// Appends the shown form of `text`, at most `maxCharacters` visible characters, to `out`.
void AppendShownPeerText(std::string& out, std::string_view text, std::size_t maxCharacters);
std::string ShownPeerText(std::string_view text, std::size_t maxCharacters);

}  // namespace game
