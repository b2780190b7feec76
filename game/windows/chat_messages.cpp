/*
 * Holds the steps a chat message goes through as plain functions with no state of their own. An
 * incoming message is checked against its stamped sender and team, rebuilt with its markup
 * neutralised, placed at the head of a list the caller owns, and then aged once per frame until it
 * is marked expired.
 */
#include "game/windows/chat_messages.h"

#include <algorithm>

#include "game/match/action_feed.h"
#include "game/match/inert_markup.h"
#include "game/settings/game_settings.h"
#include "game/settings/property_readers.h"

namespace game {

std::string StripRichTextTags(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      // The search stops at a line break as well as '>', so in "a<b\nc>" the break is found first
      // and the '<' is copied like ordinary text.
      const std::size_t end = text.find_first_of(">\n", i + 1);
      if (end != std::string_view::npos && text[end] == '>') {
        i = end + 1;
        continue;
      }
    }
    out.push_back(text[i]);
    ++i;
  }
  return out;
}

bool HasChatContent(std::string_view text) { return text.find_first_not_of(' ') != std::string_view::npos; }

std::vector<std::int32_t> TeamActors(const std::vector<net::Player>& players, int team) {
  std::vector<std::int32_t> actors;
  for (const net::Player& p : players)
    if (props::ReadTeam(p.properties) == team) actors.push_back(p.actor);
  return actors;
}

bool AcceptChat(const IncomingChat& message, std::string_view stampedSenderName, int receiverTeam) {
  if (message.claimedSender != stampedSenderName) return false;
  return !message.isTeamChat || message.senderTeam == receiverTeam;
}

ChatMessage MakeChatMessage(const GameSettings& settings, const IncomingChat& message) {
  return ChatMessage{InertMarkup(message.claimedSender), FeedColor(settings, message.senderTeam),
                     StripRichTextTags(message.text), message.isTeamChat ? "[T]" : "", kChatMessageSeconds};
}

void InsertChatMessage(std::vector<ChatMessage>& messages, int limit, ChatMessage message) {
  messages.push_back(std::move(message));
  // Rotating the reversed range by one moves the last element to the front and keeps the others in
  // order: [b, a, new] becomes [new, b, a].
  std::rotate(messages.rbegin(), messages.rbegin() + 1, messages.rend());
  while (!messages.empty() && static_cast<long long>(messages.size()) > limit) messages.pop_back();
}

bool AgeChatMessages(std::vector<ChatMessage>& messages, float frameSeconds) {
  bool expired = false;
  for (ChatMessage& m : messages) {
    // A timer that crosses zero here is marked only on the next call: 0.01 less a 0.02 frame
    // leaves -0.01, which the other branch then turns into -1 and reports.
    if (m.timer > 0) {
      m.timer -= frameSeconds;
    } else if (m.timer != kChatMessageExpired) {
      m.timer = kChatMessageExpired;
      expired = true;
    }
  }
  return expired;
}

}  // namespace game
