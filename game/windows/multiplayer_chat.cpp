/*
 * Carries a typed line from the input field to the peers' message lists, and draws the chat
 * controls and the result banner. A button opens the input in its public or team state, "Send"
 * passes the text to a remote call, and a receiving peer checks, stores and announces it in the
 * handler. Update ages the stored list; both it and the handler raise updateChatMessages in the
 * shared settings when the list changes. The controller reference supplies the player's name and
 * team, with fallbacks while it is unset.
 */
#include "game/windows/multiplayer_chat.h"

#include "engine/core/engine.h"
#include "engine/gui/gui.h"
#include "game/match/room_controller.h"
#include "game/match/room_events.h"
#include "game/settings/game_settings.h"
#include "game/settings/gui_styles.h"
#include "game/windows/result_banner.h"
#include "net/package/network_client.h"
#include "net/package/network_identity.h"

namespace game {
namespace {

constexpr engine::Color kButtonTint{1, 1, 1, 0.91f};

}  // namespace

GameSettings& MultiplayerChat::Settings() const { return game::Settings(GetEngine()); }

void MultiplayerChat::Awake() {
  // The controller is looked up on this same object. SetRoomController writes the same reference,
  // so whichever runs last decides its value.
  roundController = GetComponent<RoomController>();
  chatState = ChatState::None;
  Settings().updateChatMessages = true;
}

void MultiplayerChat::SetRoomController(RoomController& controller) { roundController = &controller; }

void MultiplayerChat::RegisterRpcs(net::RpcTable& table) {
  // The handler is bound under the same constant that SendChat passes to the call; the two must
  // stay equal for a message to find its handler.
  table.Add(std::string(kSendChatRemote), this, &MultiplayerChat::SendChatRemote);
}

void MultiplayerChat::Update() {
  if (AgeChatMessages(messages, GetEngine().GetTime().deltaTime)) Settings().updateChatMessages = true;
}

void MultiplayerChat::SendChat(const std::string& ourName, const std::string& text, int team, bool isTeamChat) {
  if (!HasChatContent(text)) return;
  auto* identity = GetComponent<net::NetworkIdentity>();
  if (identity == nullptr) return;
  // A team message goes only to the team's peers (this one among them): the others never see it.
  const bool sent =
      isTeamChat ? identity->RpcTo(std::string(kSendChatRemote),
                                   TeamActors(GetEngine().Get<net::NetworkClient>().Players(), team), ourName, text,
                                   team, isTeamChat)
                 : identity->Rpc(std::string(kSendChatRemote), net::RpcTarget::All, ourName, text, team, isTeamChat);
  if (!sent)
    GetEngine().GetLog().Warning("The chat message was not sent: " +
                                 GetEngine().Get<net::NetworkClient>().Core().LastError());
}

void MultiplayerChat::SendChatRemote(const std::string& senderName, const std::string& text, int senderTeam,
                                     bool isTeamChat, const net::MessageInfo& info) {
  // The relay stamps who sent the call; the name in the message must be that player's own.
  const std::string stamped = info.sender != nullptr ? info.sender->name : std::string();
  // The team is read on arrival, not when the message was sent, so a player who has just changed
  // team is judged by the new one.
  const RoomController* controller = roundController.Get();
  const int ourTeam = controller != nullptr ? controller->Life().ourTeam() : Settings().ourTeam;
  const IncomingChat incoming{senderName, text, senderTeam, isTeamChat};
  // A missing sender is refused separately, because its stamped name is empty and would match a
  // message that claims an empty name.
  if (info.sender == nullptr || !AcceptChat(incoming, stamped, ourTeam)) return;
  GameSettings& settings = Settings();
  InsertChatMessage(messages, settings.chatMessagesLimit, MakeChatMessage(settings, incoming));
  settings.updateChatMessages = true;
  GetEngine().Get<RoomEvents>().ChatMessageAdded(messages.front());
}

// Runs both when the input opens and after a send, so neither path leaves old text behind. Only
// the clearing waits; the text stays in place while the rest of the frame is drawn.
engine::Routine MultiplayerChat::ClearChat() {
  Settings().updateChatMessages = true;
  co_await engine::EndOfFrame();
  chatInput.clear();
}

void MultiplayerChat::OpenInput(ChatState state, const char* label) {
  engine::Gui& gui = GetEngine().Get<engine::Gui>();
  chatState = state;
  chatLabel = label;
  // Measured with the current skin, which OnGUI sets before it can call this. The extra 5 is a gap
  // between the label and the field.
  chatLabelWidth = gui.CalcSize(gui.Skin().label, chatLabel).x + 5;
  StartRoutine(ClearChat(), "ClearChat");
}

void MultiplayerChat::OnGUI() {
  engine::Engine& engine = GetEngine();
  engine::Gui& gui = engine.Get<engine::Gui>();
  GameSettings& settings = Settings();
  const int width = engine.GetDisplay().Width();
  const int height = engine.GetDisplay().Height();
  gui.SetSkin(settings.Styles().guiSkin);

  if (chatState != ChatState::None) {
    gui.SetColor(kButtonTint);
    // The button follows the 400 wide field with a gap of 5. With chatLabelWidth at 40 the field
    // spans 50 to 450 and the button starts at 455.
    if (gui.Button({chatLabelWidth + 10 + 405, height - 275, 50, 25}, "Send")) {
      gui.ClearFocus();
      RoomController* controller = roundController.Get();
      const std::string name =
          controller != nullptr ? controller->LocalPlayerName() : engine.Get<net::NetworkClient>().PlayerName();
      // Sending comes before the clearing and the state change below, since it reads both
      // chatInput and chatState.
      SendChat(name, chatInput, controller != nullptr ? controller->Life().ourTeam() : settings.ourTeam,
               chatState == ChatState::Team);
      StartRoutine(ClearChat(), "ClearChat");
      chatState = ChatState::None;
    }
    // Tested again because "Send" may have closed the input just above; the field must then be
    // neither drawn nor given the focus back.
    if (chatState != ChatState::None) {
      gui.SetColor(settings.hudColor);
      gui.Label({10, height - 275, 150, 25}, chatLabel);
      gui.SetNextControlName(kFieldName);
      gui.TextField({chatLabelWidth + 10, height - 275, 400, 25}, chatInput, kMaxInputLength);
      // The focus is requested on each pass while the input is open, using the control name given
      // to the field just before it.
      gui.FocusControl(kFieldName);
    }
  } else if (!settings.input.menuOpened()) {
    gui.SetColor(kButtonTint);
    if (gui.Button({5, 5, 100, 30}, "Chat")) OpenInput(ChatState::Public, "Say:");
    if (gui.Button({110, 5, 100, 30}, "Team Chat")) OpenInput(ChatState::Team, "Say [TEAM]:");
    gui.SetColor(kButtonTint);
    if (gui.Button({215, 5, 100, 30}, "Scoreboard"))
      if (RoomController* controller = roundController.Get()) controller->ShowScoreboard();
  }

  gui.SetColor(engine::Color::White());
  DrawResultBanner(width, height);
}

void MultiplayerChat::DrawResultBanner(int width, int height) {
  const RoomController* controller = roundController.Get();
  if (controller == nullptr) return;
  const GameSettings& settings = Settings();
  const RoundState& round = controller->Round();
  // An empty name is how the banner is told that nobody won, so a name is passed on only with a
  // non-zero winningPlayer.
  const std::string winner = round.winningPlayer != 0 ? round.winningPlayerName : std::string();
  const auto banner =
      MakeResultBanner(settings, round.currentGameMode, round.currentGameStatus, round.currentRoundTime, winner);
  if (!banner) return;
  engine::Gui& gui = GetEngine().Get<engine::Gui>();
  gui.SetColor(banner->color);
  // Half the label's size is taken from the screen's centre, 175 of 350 and 35 of 70, which keeps
  // it centred at any resolution.
  gui.Label({width / 2 - 175, height / 2 - 35, 350, 70}, banner->text, settings.Styles().finalScreenStyle);
  gui.SetColor(engine::Color::White());
}

}  // namespace game
