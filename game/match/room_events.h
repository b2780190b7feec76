#pragma once
// What happens in the room for observers outside the game's own components (the headless
// driver's trace, tools): each activity-feed entry and each chat message as it is kept, and each
// spawn of the local soldier. One per engine instance.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/module.h"

namespace engine {
class Engine;
}

namespace game {

struct ActionReport;
struct ChatMessage;

class RoomEvents : public engine::Module {
 public:
  explicit RoomEvents(engine::Engine& /*engine*/) {}

  std::vector<std::function<void(const ActionReport&)>> onFeedEntry;
  std::vector<std::function<void(const ChatMessage&)>> onChatMessage;
  // The local soldier was created: its team and the spawn point's name.
  std::vector<std::function<void(int team, const std::string& spawnPoint)>> onSpawn;

  void FeedEntryAdded(const ActionReport& report) const {
    for (const auto& f : onFeedEntry) f(report);
  }
  void ChatMessageAdded(const ChatMessage& message) const {
    for (const auto& f : onChatMessage) f(message);
  }
  void SoldierSpawned(int team, const std::string& spawnPoint) const {
    for (const auto& f : onSpawn) f(team, spawnPoint);
  }
};

}  // namespace game
