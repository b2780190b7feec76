#include "game/match/inert_markup.h"

namespace game {
namespace {

constexpr std::string_view kWordJoiner = "\xE2\x81\xA0";  // U+2060 in UTF-8

}  // namespace

std::string InertMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    out.push_back(text[i]);
    if (text[i] == '<') out.append(kWordJoiner);
  }
  return out;
}

}  // namespace game
