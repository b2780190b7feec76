#pragma once
// Short text messages to everyone in the room or to the own team, and the end-of-round result
// banner. It sits on the round controller's object and sends on that object's network identity;
// it draws the input line and the three buttons at the top left, and keeps the received messages
// for the HUD, which shows them.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "game/match/room_companion.h"
#include "game/windows/chat_messages.h"
#include "net/package/network_behaviour.h"

namespace game {

class GameSettings;

// Remote call on the round controller's object: one chat message.
inline constexpr std::string_view kSendChatRemote = "SendChatRemote";

class MultiplayerChat : public engine::Behaviour<MultiplayerChat>, public net::NetworkBehaviour, public RoomCompanion {
 public:
  static constexpr std::string_view kTypeName = "MultiplayerChat";
  enum class ChatState { None = 0, Public = 1, Team = 2 };
  using Message = ChatMessage;

  static constexpr int kMaxInputLength = 60;
  static constexpr std::string_view kFieldName = "ChatField";

  ChatState chatState = ChatState::None;
  std::vector<Message> messages;  // newest first
  std::string chatLabel = "Say:";
  std::string chatInput;
  float chatLabelWidth = 0;
  engine::Ref<RoomController> roundController;

  void Awake() override;
  void Update() override;
  void OnGUI() override;
  std::string_view TypeName() const override { return kTypeName; }
  void RegisterRpcs(net::RpcTable& table) override;
  void SetRoomController(RoomController& controller) override;
  bool HoldsInput() const override { return chatState != ChatState::None; }

  // Sends one message to every peer, this one included; a text of spaces only is not sent.
  void SendChat(const std::string& ourName, const std::string& text, int team, bool isTeamChat);
  // Every peer runs it once per message; it keeps the message if the sender is who it claims to
  // be and, for a team message, of this peer's team.
  void SendChatRemote(const std::string& senderName, const std::string& text, int senderTeam, bool isTeamChat,
                      const net::MessageInfo& info);
  // Empties the input line at the end of the frame.
  engine::Routine ClearChat();

 private:
  GameSettings& Settings() const;
  void OpenInput(ChatState state, const char* label);
  void DrawResultBanner(int width, int height);
};

}  // namespace game
