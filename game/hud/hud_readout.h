#pragma once
// What the HUD shows in one frame, gathered from the room's owners (the round, the local life,
// the HUD state, the chat) and from the seams that the soldier's weapons and the cash economy
// fill (game/hud/hud_sources.h). Plain values and views, valid for the frame they are read in.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/canvas/sprite.h"
#include "engine/math/types.h"

namespace game {

struct HitIndicator;

// The weapon in the soldier's hands: its name and the live magazine and reserve counts.
struct WeaponReadout {
  std::string weaponName;
  int bulletsPerClip = 0;
  int reserveBullets = 0;
};

// The player's cash as shown: the real (unmasked) amount, its colours, and the amount being added.
struct CashReadout {
  int cash = 0;
  engine::Color totalCashColor{1, 1, 1, 1};
  engine::Color addingCashColor{1, 1, 1, 0};
  std::string scoreToAdd;
};

// One activity-feed entry, as the feed keeps it.
struct FeedLineView {
  std::string_view leftText, middleText, rightText;
  engine::Color leftTextColor, rightTextColor;
};

// One chat message, as the chat keeps it (newest first).
struct ChatLineView {
  std::string_view senderName;
  engine::Color senderTeamColor;
  std::string_view text;
  std::string_view isTeamChat;  // the team marker, empty for a public message
  float timer = 0;
};

struct HudReadout {
  bool leavingRoom = false;  // the soldier's texts keep what they show
  bool hasSoldier = false;
  bool playerKilled = false;
  int currentHP = 0;
  std::optional<WeaponReadout> weapon;  // none: no weapon in hand (or no weapons yet)
  float crosshairGap = 0;  // pixels between the centre's gap and the bars
  const HitIndicator* hit = nullptr;
  std::optional<CashReadout> cash;  // none: no cash economy in this room
  std::string_view roundTimeString;
  int currentRespawnTime = -1;
  int timeToPurchase = 0;
  bool inBuySpot = false;
  float currentFOV = 60;
  float defaultFOV = 60;
  engine::Sprite currentScopeTexture;
  engine::Color hudColor{1, 1, 1, 1};
  std::span<const FeedLineView> actionReports;
  bool updateActionReports = false;
  std::span<const ChatLineView> chatMessages;
  bool chatOpen = false;  // the chat's input line is open: every stored message shows
  bool updateChatMessages = false;
  std::size_t chatTextLimit = 60;
};

}  // namespace game
