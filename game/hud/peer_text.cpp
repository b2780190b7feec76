#include "game/hud/peer_text.h"

#include "engine/text/utf8.h"

namespace game {
namespace {

constexpr char32_t kWordJoiner = 0x2060;

// Control characters (line breaks and tabs included) and the marks that reorder or redirect
// text; the word joiner is dropped too, and put back after each '<'.
bool Removed(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  switch (c) {
    case 0x061C:  // Arabic letter mark
    case 0x200E:  // left-to-right mark
    case 0x200F:  // right-to-left mark
    case 0x2028:  // line separator
    case 0x2029:  // paragraph separator
    case kWordJoiner: return true;
    default: break;
  }
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);  // embeddings, overrides, isolates
}

}  // namespace

void AppendShownPeerText(std::string& out, std::string_view text, std::size_t maxCharacters) {
  std::size_t shown = 0;
  for (std::size_t pos = 0; pos < text.size() && shown < maxCharacters;) {
    const char32_t c = engine::utf8::Next(text, pos);
    if (Removed(c)) continue;
    engine::utf8::Append(out, c);
    if (c == '<') engine::utf8::Append(out, kWordJoiner);
    ++shown;
  }
}

std::string ShownPeerText(std::string_view text, std::size_t maxCharacters) {
  std::string out;
  out.reserve(text.size() < maxCharacters * 4 ? text.size() : maxCharacters * 4);
  AppendShownPeerText(out, text, maxCharacters);
  return out;
}

}  // namespace game
