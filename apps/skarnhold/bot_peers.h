#pragma once
// Bot peers inside this process beside its own peer: each an engine instance with the game's
// content and a bot, connecting to the same relay, stepped after each of the main peer's frames
// with the same frame time (so a run on the virtual clock keeps every peer on it).
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "game/bots/bot.h"

namespace content {
struct GameContent;
}
namespace engine {
class Engine;
}

namespace skarnhold {

class BotPeers {
 public:
  // `count` bots named "Bot 1", "Bot 2"...; each starts from `plan` (the room to join) with a
  // seed of its own drawn from `seed`. Their error lines go to `err`.
  BotPeers(const std::shared_ptr<const content::GameContent>& content, const std::string& relayHost, int relayPort,
           int count, int skill, const game::bots::LobbyPlan& plan, std::uint64_t seed, std::ostream& err);
  ~BotPeers();
  BotPeers(const BotPeers&) = delete;
  BotPeers& operator=(const BotPeers&) = delete;

  void Step(double seconds);
  std::size_t Count() const { return peers_.size(); }
  engine::Engine& Peer(std::size_t i) { return *peers_[i]; }
  std::size_t ErrorLines() const { return errors_; }

 private:
  std::vector<std::unique_ptr<engine::Engine>> peers_;
  std::size_t errors_ = 0;
};

}  // namespace skarnhold
