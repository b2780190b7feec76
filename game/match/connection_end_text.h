#pragma once
// What the menu tells the player when the connection to the multiplayer service ended or could
// not be made, chosen by the reason code; the cause text stays in the log.
#include <string_view>

#include "net/protocol/close_reason.h"

namespace game {

// The error screen's text for a connection that ended (in a room, or while joining one).
std::string_view DisconnectedText(net::CloseReason reason);
// The error screen's text for a connection attempt that failed.
std::string_view ConnectionFailedText(net::CloseReason reason);

}  // namespace game
