/*
 * Builds a set of bot-played engines inside one process and steps them together. The constructor
 * takes each engine through the whole setup: seed, log listener, modules, shared content, relay
 * address, bot and first scene. Step then advances them in creation order by the same time. Their
 * log listeners add to one shared error count, which the owner can read after the run.
 */
#include "apps/skarnhold/bot_peers.h"

#include <ostream>

#include "content/install.h"
#include "engine/core/engine.h"
#include "engine/install/engine_modules.h"
#include "game/match/game_modules.h"
#include "game/match/service_config.h"
#include "net/package/client_modules.h"
#include "platform/host/host_platform.h"

namespace skarnhold {

BotPeers::BotPeers(const std::shared_ptr<const content::GameContent>& content, const std::string& relayHost,
                   int relayPort, int count, int skill, const game::bots::LobbyPlan& plan, std::uint64_t seed,
                   std::ostream& err) {
  for (int i = 1; i <= count; ++i) {
    engine::EngineOptions options;
    // Spreads the seeds so that the peers differ from each other and from a peer using the plain
    // seed: with seed 100, bot 1 gets 8019 and bot 2 gets 15938. Unsigned overflow just wraps.
    options.seed = seed + static_cast<std::uint64_t>(i) * 7919;
    options.platform = platform::HostFiles();  // the host's fonts; the content is shared, the store in memory
    options.echoLog = false;
    auto peer = std::make_unique<engine::Engine>(options);
    const std::string name = "Bot " + std::to_string(i);
    // Set before the modules go in, so errors during installation count too. The listener keeps
    // this and err by reference, so both must outlive the engine's logging; the name is copied.
    peer->GetLog().SetListener([this, &err, name](const engine::Log::Line& line) {
      if (line.level != engine::Log::Level::Error) return;
      ++errors_;
      err << name << ": error: " << line.text << '\n';
    });
    peer->GetDisplay().SetScreenSize(1280, 720);
    engine::InstallEngineModules(*peer);
    net::InstallClientModules(*peer);
    game::InstallGameModules(*peer);
    content::Install(*peer, content);
    game::ServiceConfig& service = peer->Get<game::ServiceConfig>();
    service.host = relayHost;
    service.port = static_cast<std::uint16_t>(relayPort);
    game::bots::BotOptions bot;
    bot.skill = skill;
    bot.lobby = plan;
    bot.lobby.playerName = name;
    bot.seed = options.seed;
    peer->Emplace<game::bots::Bot>(bot);
    peer->LoadScene(0);
    peers_.push_back(std::move(peer));
  }
}

// Defined here, where Engine is a complete type; the header only declares it, and unique_ptr needs
// the full type to delete it.
BotPeers::~BotPeers() = default;

void BotPeers::Step(double seconds) {
  for (auto& peer : peers_) peer->Step(seconds);
}

}  // namespace skarnhold
