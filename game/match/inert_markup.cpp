/*
 * Passes the text and its full byte length to ShownPeerText, which does the work.
 */
#include "game/match/inert_markup.h"

#include "game/hud/peer_text.h"

namespace game {

std::string InertMarkup(std::string_view text) { return ShownPeerText(text, text.size()); }

}  // namespace game
