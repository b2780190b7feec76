#include "game/match/connection_end_text.h"

#include "game/match/connect_menu.h"

namespace game {
namespace {

// Causes worth their own words; anything else is the general connection problem.
std::string_view SpecificText(net::CloseReason reason) {
  switch (reason) {
    case net::CloseReason::RelayClosing: return menu_text::kServerClosing;
    case net::CloseReason::VersionMismatch: return menu_text::kVersionMismatch;
    case net::CloseReason::RelayFull: return menu_text::kServerFull;
    case net::CloseReason::Flooding: return menu_text::kTooManyMessages;
    case net::CloseReason::Timeout:
    case net::CloseReason::LinkLost: return menu_text::kConnectionLost;
    default: return {};
  }
}

}  // namespace

std::string_view DisconnectedText(net::CloseReason reason) {
  const std::string_view text = SpecificText(reason);
  return text.empty() ? menu_text::kConnectionProblem : text;
}

std::string_view ConnectionFailedText(net::CloseReason reason) {
  // A failed attempt never lost a link it had; only the relay's own words are worth more.
  if (reason == net::CloseReason::Timeout || reason == net::CloseReason::LinkLost) return menu_text::kConnectionProblem;
  return DisconnectedText(reason);
}

}  // namespace game
