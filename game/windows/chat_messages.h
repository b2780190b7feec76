#pragma once
// The chat's received messages and the rules a message passes on arrival. Receivers do all the
// checking and cleaning: the text arrives exactly as typed, from a sender the relay names.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/types.h"
#include "net/client/client_core.h"

namespace game {

class GameSettings;

struct ChatMessage {
  std::string senderName;  // as it shows: markup in it made inert
  engine::Color senderTeamColor;
  std::string text;  // every rich-text tag removed
  std::string isTeamChat;  // "[T]" for a team message, empty otherwise
  float timer = 0;  // seconds left on screen; -1 once expired
};

inline constexpr float kChatMessageSeconds = 25;
inline constexpr float kChatMessageExpired = -1;

// Removes every '<' ... '>' that holds no line break, shortest first: "<b>hi</b>" gives "hi",
// a '<' without a later '>' on its line stays.
std::string StripRichTextTags(std::string_view text);

// A message is sent only when something is left with every space removed.
bool HasChatContent(std::string_view text);

struct IncomingChat {
  std::string claimedSender;  // the sender name the message carries
  std::string text;
  int senderTeam = 0;
  bool isTeamChat = false;
};

// The actors of the players on `team`: the only peers a team message is sent to.
std::vector<std::int32_t> TeamActors(const std::vector<net::Player>& players, int team);

// Whether this peer keeps the message: the claimed name must be the relay-stamped sender's
// player name, and a team message must come from the receiver's own team.
bool AcceptChat(const IncomingChat& message, std::string_view stampedSenderName, int receiverTeam);

// The stored form of an accepted message.
ChatMessage MakeChatMessage(const GameSettings& settings, const IncomingChat& message);

// Newest first; past `limit` messages the oldest goes.
void InsertChatMessage(std::vector<ChatMessage>& messages, int limit, ChatMessage message);

// One frame of the timers. True when a message expired this frame (it is then marked -1, once).
bool AgeChatMessages(std::vector<ChatMessage>& messages, float frameSeconds);

}  // namespace game
